// Writes the seed corpora of the fuzz targets from the built-in maps:
//   fuzz_make_seeds MAPS_DIR CORPUS_DIR
// board_json the map texts, board_binary their binary forms, map_payload their "map" values,
// frame_stream conversations made by our encoder, frame_records the records of those frames.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "boards/serialize.h"
#include "net/compression.h"
#include "net/message_encoder.h"

namespace fs = std::filesystem;

namespace {

// The folder must exist already, since ofstream creates only the file. A failed open also makes
// the write fail, so the one check after it covers both; the exception ends the program through
// main.
void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// The first byte picks what a target makes of the rest.
template <typename Bytes>
std::vector<uint8_t> Tagged(uint8_t tag, const Bytes& rest) {
    // The targets test only whether this byte is even or odd: 0 marks base64 text or a message, 1
    // marks gzip bytes or a header.
    std::vector<uint8_t> bytes{tag};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

std::vector<uint8_t> Conversation(const std::vector<Message>& messages) {
    std::vector<uint8_t> stream;
    for (const Message& m : messages) {
        // A fresh encoder for each message, so no encoder state carries over from one frame to the
        // next.
        const std::vector<uint8_t> frame = MessageEncoder().Encode(m);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// WriteMapSeeds picks entries 2 and 3 by index, so keep matchfound and makemove in those places.
// The last entry puts a two-byte UTF-8 character in the action, and quotes and a backslash in the
// value, to exercise JSON escaping.
const std::vector<Message> kMessages = {
    {"register", "{\"name\":\"Astrid\",\"id\":\"0f3c\"}"},
    {"enterqueue", ""},
    {"matchfound", "{\"opponent\":\"Bjorn\",\"team\":1}"},
    {"makemove", "{\"from\":[3,0],\"to\":[3,2]}"},
    {"waitmove", ""},
    {"sync", "{\"turn\":4}"},
    {"win", "the King escaped"},
    {"caf\xc3\xa9", "\"quoted\" \\ value"},
};

void WriteMapSeeds(const fs::path& map, const fs::path& root) {
    std::ifstream in(map, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const std::string name = map.stem().string();
    // Compressing a string gives the base64 text that a "map" message carries; the byte vector
    // overload used further down gives the bare gzip bytes.
    const std::string payload = Compression::Compress(text);

    Write(root / "board_json" / (name + ".json"), {text.begin(), text.end()});
    // The board is converted before Write is entered, so a map that is refused leaves no empty
    // .bin file behind, and its other seeds are still written.
    try {
        Write(root / "board_binary" / (name + ".bin"),
              Serialize::BoardToBytes(*Serialize::JsonToBoard(text)));
    } catch (const std::invalid_argument&) {
        // A tile type the binary form has no code for (Fetlar's): no binary seed.
    }
    Write(root / "map_payload" / (name + ".b64"), Tagged(0, payload));
    Write(root / "map_payload" / (name + ".gz"),
          Tagged(1, Compression::Compress(std::vector<uint8_t>(text.begin(), text.end()))));
    // The map travels between two short messages, so the decoder must find the frame boundary on
    // both sides of a long one.
    Write(root / "frame_stream" / (name + ".frames"),
          Conversation({kMessages[2], {"map", payload}, kMessages[3]}));
}

void WriteMessageSeeds(const fs::path& root) {
    Write(root / "frame_stream" / "conversation.frames", Conversation(kMessages));
    // Files with the same number belong together: header3 announces the byte length of the JSON
    // text in message3.
    for (size_t i = 0; i < kMessages.size(); ++i) {
        const std::string content = ToJson(kMessages[i]);
        Write(root / "frame_records" / ("message" + std::to_string(i)), Tagged(0, content));
        Write(root / "frame_records" / ("header" + std::to_string(i)),
              Tagged(1, ToJson(Header::For(static_cast<int32_t>(content.size())))));
    }
}

// Records of games on the target's small board: a capture, a repetition, a resignation.
void WriteRecordSeeds(const fs::path& root) {
    // In the first record attackers reach c5 and then e5, enclosing the defender on d5, which
    // "xd5" names as captured. In the second both sides step back and forth, so the starting
    // position returns after every two rounds. The third has escaped quotes in a tag, and a Rules
    // tag that replaces the target board's default rules.
    const std::string records[] = {
        "[Map \"Small\"]\n[Date \"2026-12-24\"]\n\n1. a4-a5 c4-c2 2. a5-c5 c2-b2 3. g4-g5 "
        "b2-b3 4. g5-e5xd5\n",
        "[Map \"Small\"]\n[Result \"Defender wins\"]\n\n1. a4-a5 c4-c3 2. a5-a4 c3-c4 3. a4-a5 "
        "c4-c3 4. a5-a4 c3-c4 5. a4-a5\n",
        "[Map \"Small\"]\n[Rules \"shield_wall, corner_exit\"]\n[Attacker \"A \\\"B\\\"\"]\n"
        "[Result \"Attacker wins\"]\n[Termination \"Defender resigned\"]\n\n1. d7-e7 d5-c5\n",
    };
    for (size_t i = 0; i < std::size(records); ++i)
        Write(root / "game_record" / ("record" + std::to_string(i) + ".txt"),
              {records[i].begin(), records[i].end()});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fuzz_make_seeds MAPS_DIR CORPUS_DIR\n";
        return 2;
    }
    const fs::path root = argv[2];
    try {
        // Made before any seed is written, because Write needs them. Folders that exist are
        // accepted, so the tool can run again over an old corpus and overwrite files of the same
        // name.
        for (const char* target : {"board_json", "board_binary", "map_payload", "frame_stream",
                                   "frame_records", "game_record"})
            fs::create_directories(root / target);
        for (const auto& entry : fs::directory_iterator(argv[1])) {
            if (entry.path().extension() == ".json")
                WriteMapSeeds(entry.path(), root);
        }
        WriteMessageSeeds(root);
        WriteRecordSeeds(root);
    } catch (const std::exception& e) {
        // Seeds written before the failure stay on disk. Status 1 means a failed run, 2 a wrong
        // command line.
        std::cerr << "fuzz_make_seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
