#pragma once

// The words of the matchmaking conversation, shared by the game's client and the server.
namespace Actions {

// A message's action.
inline constexpr char kConnect[] = "connect";            // client: the identity, first
inline constexpr char kRegister[] = "register";          // both: an alias / the server's answer
inline constexpr char kEnterQueue[] = "enterqueue";      // client
inline constexpr char kLeaveQueue[] = "leavequeue";      // client
inline constexpr char kMatchFound[] = "matchfound";      // server: a pairing; client: the accept
inline constexpr char kTeam[] = "team";                  // server: "0" or "1"
inline constexpr char kMap[] = "map";                    // server: the board, compressed
inline constexpr char kOpponent[] = "opponent";          // server: the opponent's alias
inline constexpr char kWaitMove[] = "waitmove";          // server: the other side is on turn
inline constexpr char kMakeMove[] = "makemove";          // both: a move; empty: are you there?
inline constexpr char kMatchEnd[] = "matchend";          // both: a result
inline constexpr char kOpponentGone[] = "opponentgone";  // server: seconds it waits
inline constexpr char kOpponentBack[] = "opponentback";  // server
inline constexpr char kSync[] = "sync";                  // server: where it has the player
inline constexpr char kConfirm[] = "confirm";            // client: a message was handled

// Values with a fixed meaning.
inline constexpr char kConfirmed[] = "confirm";  // "register" accepted, "matchfound" accepted
inline constexpr char kWin[] = "win";
inline constexpr char kDefeat[] = "defeat";

}  // namespace Actions
