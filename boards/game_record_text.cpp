// The record's text: reading its tags and moves, writing them back.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <set>
#include <sstream>

#include "boards/game_record.h"
#include "rules/notation.h"

namespace GameRecord {

namespace {

// Squares are read for form only; the board bounds them on replay.
constexpr int kMaxColumns = 26;
constexpr int kMaxRows = 1000;
constexpr size_t kMovesPerLine = 10;

// The cast matters because std::isspace is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Both ends move inwards and stop when they meet, so a text of nothing but spaces gives "".
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool ValidTagName(const std::string& name) {
    if (name.empty() || std::isalpha(static_cast<unsigned char>(name[0])) == 0)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

// `[Name "value"]`, the value with \" and \\ escaped.
Tag ParseTag(const std::string& line, int number) {
    // Parse passes trimmed, non-empty lines that start with [, so back() is defined here.
    if (line.back() != ']')
        throw RecordError(number, "a tag ends with ]");
    const size_t quote = line.find('"');
    if (quote == std::string::npos)
        throw RecordError(number, "a tag's value is written in double quotes");
    // The name is what lies between [ and the first quote. In [Map "x"] the quote is at 5, so four
    // characters, "Map ", are cut out and trimmed to "Map".
    Tag tag{Trim(line.substr(1, quote - 1)), "", number};
    if (!ValidTagName(tag.name))
        throw RecordError(number, "\"" + tag.name + "\" is not a tag name (letters, digits, _)");
    size_t i = quote + 1;
    // Stops at the first quote that is not escaped; reaching the end of the line means there was
    // none.
    for (; i < line.size() && line[i] != '"'; ++i) {
        char c = line[i];
        if (c == '\\') {
            // Steps onto the escaped character, testing for the end of the line before reading it.
            if (++i == line.size() || (line[i] != '"' && line[i] != '\\'))
                throw RecordError(number, "only \\\" and \\\\ are escapes in a tag's value");
            c = line[i];
        } else if (static_cast<unsigned char>(c) < 0x20) {
            throw RecordError(number, "a control character in the tag's value");
        }
        tag.value += c;
    }
    if (i == line.size())
        throw RecordError(number, "the tag's value has no closing quote");
    // Looks between the closing quote and the final ]. The line ends in ], so the quote is at size
    // - 2 at the latest and the length cannot drop below zero: for [Map "x"] it is 9 - 7 - 2 = 0.
    if (Trim(line.substr(i + 1, line.size() - i - 2)) != "")
        throw RecordError(number, "text after the tag's value");
    return tag;
}

void CheckDate(const Tag& tag) {
    int y = 0, m = 0, d = 0;
    char rest = 0;
    // The %c at the end is there to fail: a result of exactly 3 means that the three numbers were
    // read and nothing follows the day.
    const bool form = tag.value.size() == 10 && tag.value[4] == '-' && tag.value[7] == '-' &&
                      std::sscanf(tag.value.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) == 3;
    if (!form || m < 1 || m > 12 || d < 1 || d > 31)
        throw RecordError(tag.line, "the Date \"" + tag.value + "\" is not a date like 2026-12-24");
}

void CheckResult(const Tag& tag) {
    for (const char* ok : {kAttackerWins, kDefenderWins, kUnfinished}) {
        if (tag.value == ok)
            return;
    }
    throw RecordError(tag.line, "the Result \"" + tag.value +
                                    "\" is none of \"Attacker wins\", \"Defender wins\", \"*\"");
}

// Checks the tags together once they are read. Names without a rule of their own are accepted, as
// long as they are not repeated.
void CheckTags(const std::vector<Tag>& tags) {
    std::set<std::string> seen;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (!seen.insert(tags[i].name).second)
            throw RecordError(tags[i].line, "a second " + tags[i].name + " tag");
        if (tags[i].name == "Map" && tags[i].value.empty())
            throw RecordError(tags[i].line, "the Map tag names no map");
        if (tags[i].name == "Rules")
            ParseRules(tags[i]);
        if (tags[i].name == "Date")
            CheckDate(tags[i]);
        if (tags[i].name == "Result")
            CheckResult(tags[i]);
    }
}

RecordMove ParseRecordMove(const std::string& token, int line) {
    if (token.find(',') != std::string::npos)
        throw RecordError(line, "\"" + token + "\": a record writes moves as d1-d4");
    try {
        std::vector<Tafl::Point> captures;
        const Tafl::Move move = Notation::ParseMove(token, kMaxColumns, kMaxRows, &captures);
        return {move, std::move(captures), line};
    } catch (const std::invalid_argument& e) {
        // Notation knows nothing of lines, so its complaint is thrown again with the line added.
        throw RecordError(line, e.what());
    }
}

// Numbered moves: "1." then the attacker's move and the defender's, "2." ...
class MoveReader {
  public:
    // Appends straight to the caller's vector, which must outlive the reader. Its size also tells
    // which number and whose move come next.
    explicit MoveReader(std::vector<RecordMove>& moves) : moves_(moves) {}

    // The state carries over from line to line, so a number and its moves may stand on different
    // lines.
    void Line(const std::string& text, int line) {
        std::istringstream words(text);
        for (std::string token; words >> token;)
            Token(token, line);
    }
    // A record may stop after the attacker's move, but not straight after a number.
    void End(int line) const {
        if (after_number_)
            throw RecordError(line, "move number " + Number() + " has no move after it");
    }

  private:
    // The number of the pair being read: "1." with 0 or 1 moves stored, "2." with 2 or 3.
    std::string Number() const { return std::to_string(moves_.size() / 2 + 1) + "."; }
    // A dash marks a move, so "1.d1-d4" written without a space is not taken for a number.
    static bool IsNumber(const std::string& token) {
        return std::isdigit(static_cast<unsigned char>(token[0])) != 0 &&
               token.find('-') == std::string::npos;
    }

    // Accepts a number, the attacker's move, the defender's move, and then the next number.
    void Token(const std::string& token, int line) {
        const std::string where = "\"" + token + "\" where ";
        // Tested first because expect_number_ is false here as well: for "1. 2." the next check
        // would complain of a missing defender's move instead.
        if (after_number_ && IsNumber(token))
            throw RecordError(line, "move number " + Number() + " has no move after it");
        if (!expect_number_ && IsNumber(token))
            throw RecordError(line, where + "the defender's move " + Number() + " was expected");
        // The number must match exactly, so "2" without its dot, or a skipped number, is refused.
        if (expect_number_ && (!IsNumber(token) || token != Number()))
            throw RecordError(line, where + "move number " + Number() + " was expected");
        if (IsNumber(token)) {
            expect_number_ = false;
            after_number_ = true;
            return;
        }
        moves_.push_back(ParseRecordMove(token, line));
        after_number_ = false;
        // An even count completes a pair and calls for a number; after an odd one the defender's
        // move follows directly.
        expect_number_ = moves_.size() % 2 == 0;
    }

    std::vector<RecordMove>& moves_;
    // When this and after_number_ are both false, the defender's move is due.
    bool expect_number_ = true;
    bool after_number_ = false;
};

// The reverse of ParseTag's unescaping. Control characters become spaces, because ParseTag refuses
// them and a line break would split the tag.
std::string Escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    return out;
}

}  // namespace

// what() carries the line in its text, while the line and the bare reason are also kept apart.
RecordError::RecordError(int line, const std::string& reason)
    : std::runtime_error("line " + std::to_string(line) + ": " + reason),
      line_(line),
      reason_(reason) {}

// An absent tag and an empty one both give ""; Has tells them apart.
std::string Record::Value(const std::string& name) const {
    for (const Tag& t : tags) {
        if (t.name == name)
            return t.value;
    }
    return "";
}

bool Record::Has(const std::string& name) const {
    return std::any_of(tags.begin(), tags.end(), [&](const Tag& t) { return t.name == name; });
}

void Record::Set(const std::string& name, const std::string& value) {
    for (Tag& t : tags) {
        if (t.name == name) {
            t.value = value;
            return;
        }
    }
    tags.push_back({name, value, 0});
}

// Starts from default rules and switches on those named, so the value describes the full set. An
// empty value gives the same as "none".
Tafl::Rules ParseRules(const Tag& tag) {
    Tafl::Rules rules;
    if (tag.value == "none")
        return rules;
    std::istringstream names(tag.value);
    for (std::string name; std::getline(names, name, ',');) {
        // "shield_wall, corner_exit" splits into "shield_wall" and " corner_exit", so the space
        // after the comma has to go before the lookup.
        name = Trim(name);
        const auto* known = std::find_if(std::begin(Tafl::kRuleFlags), std::end(Tafl::kRuleFlags),
                                         [&](const Tafl::RuleFlag& f) { return name == f.name; });
        if (known == std::end(Tafl::kRuleFlags))
            throw RecordError(tag.line, "\"" + name +
                                            "\" is no rule (enclosure, weaponless_king, "
                                            "shield_wall, defenders_fort, kings_throne, "
                                            "corner_exit or none)");
        // The table holds pointers to members of Rules, so this and RulesText follow the table's
        // entries without naming a rule in their logic.
        rules.*(known->flag) = true;
    }
    return rules;
}

// Lists the rules in table order, whatever order they were written in, and in a form that
// ParseRules reads back.
std::string RulesText(const Tafl::Rules& rules) {
    std::string out;
    for (const Tafl::RuleFlag& f : Tafl::kRuleFlags) {
        if (rules.*(f.flag))
            out += (out.empty() ? "" : ", ") + std::string(f.name);
    }
    return out.empty() ? "none" : out;
}

Record Parse(const std::string& text) {
    Record record;
    MoveReader moves(record.moves);
    // Drops a UTF-8 byte order mark, which would otherwise hide the [ of the first tag.
    std::istringstream lines(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank lines count as well, so that the numbers in errors match the text.
        ++number;
        line = Trim(line);
        if (line.empty())
            continue;
        if (line[0] == '[') {
            if (!record.moves.empty())
                throw RecordError(number, "a tag after the moves; tags come first");
            record.tags.push_back(ParseTag(line, number));
        } else {
            moves.Line(line, number);
        }
    }
    // What needs the complete text comes after the loop: a number left without a move, repeated
    // tags and a missing Map.
    moves.End(number);
    CheckTags(record.tags);
    if (!record.Has("Map"))
        throw RecordError(number == 0 ? 1 : number, "no Map tag: the record names no board");
    return record;
}

std::string Write(const Record& record) {
    std::string out;
    for (const Tag& t : record.tags)
        out += "[" + t.name + " \"" + Escaped(t.value) + "\"]\n";
    out += '\n';
    for (size_t i = 0; i < record.moves.size(); ++i) {
        // The attacker's move opens a numbered pair, and a new line starts after ten pairs: i = 20
        // is the first to break, with "11. ".
        if (i % 2 == 0)
            out += (i == 0                         ? ""
                    : i % (2 * kMovesPerLine) == 0 ? "\n"
                                                   : " ") +
                   std::to_string(i / 2 + 1) + ". ";
        else
            out += ' ';
        out += Notation::MoveNotation(record.moves[i].move, record.moves[i].captures);
    }
    if (!record.moves.empty())
        out += '\n';
    return out;
}

// The local calendar date in the form that CheckDate accepts; its ten characters and the
// terminator fit in the buffer.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::vector<RecordMove> MovesWithCaptures(const std::vector<Tafl::Move>& moves,
                                          const std::vector<std::vector<Tafl::Point>>& captures) {
    std::vector<RecordMove> out;
    for (size_t i = 0; i < moves.size(); ++i)
        out.push_back(
            {moves[i], i < captures.size() ? captures[i] : std::vector<Tafl::Point>{}, 0});
    return out;
}

}  // namespace GameRecord
