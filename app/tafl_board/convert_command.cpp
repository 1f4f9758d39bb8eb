#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "boards/serialize.h"

int RunConvert(const ConvertOptions& o) {
    const Tafl::BoardPtr board = ReadBoardFile(o.in, ParseForm(o.from));
    const bool binary = ResolveForm(o.out, ParseForm(o.to), false) == BoardForm::Binary;
    Serialize::SaveBoard(o.out, *board, binary);
    return 0;
}
