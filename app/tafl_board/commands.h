#pragma once

#include <CLI/CLI.hpp>

// Each adds its subcommand to the tool; when the subcommand runs it sets `status`.
void AddConvertCommand(CLI::App& app, int& status);
void AddCheckCommand(CLI::App& app, int& status);
void AddShowCommand(CLI::App& app, int& status);
void AddMovesCommand(CLI::App& app, int& status);
void AddPlayCommand(CLI::App& app, int& status);
void AddPerftCommand(CLI::App& app, int& status);
void AddBenchCommand(CLI::App& app, int& status);
