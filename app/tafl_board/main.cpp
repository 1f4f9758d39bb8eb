// tafl-board: the board tool for map makers and scripts.
#include <iostream>

#include "app/tafl_board/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"tafl-board: convert, check, show and play Tafl boards"};
    app.require_subcommand(1);
    int status = 0;
    AddConvertCommand(app, status);
    AddCheckCommand(app, status);
    AddShowCommand(app, status);
    AddMovesCommand(app, status);
    AddPlayCommand(app, status);
    AddPerftCommand(app, status);
    AddBenchCommand(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    }
    return status;
}
