#pragma once

namespace engine {
class Engine;
}

// The hint's marks on the board: the templates Effects/HintFrom (a ring on the square the
// suggested move leaves) and Effects/HintTo (a framed square with a dot where it goes), in the
// hint colour on the "Markers" layer above the other marks, and the object "HintMarks" that
// places them.
void BuildHintMarks(engine::Engine& engine);
