/*
 * Converts between a readable block notation and an R2Tree with its separate data file. Reading
 * goes from Lexer tokens to Builder, which checks the grammar and adds nodes as it goes; writing
 * walks the nodes in order with Writer and hands text to a sink in pieces. A file value is stored
 * as a bare offset into the data file without a length, so its end has to be worked out from the
 * next offset. That is why R2TextToTree may build twice, to learn where empty values must point,
 * and why Writer gathers all offsets before it writes.
 */
#include "tools/lib/r2_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

#include "base/r2_tree.h"

namespace varnok {
namespace {

// Characters that can stand in a word without quotes. Words also carry numbers, so signs and the
// dot belong here: -1.5e+3 is one word.
bool IsBareChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == '+';
}

// A character for a message: itself when printable, else \xHH.
std::string Shown(char c) {
    static const char kHex[] = "0123456789abcdef";
    // Through unsigned char, because a plain char above 0x7F may be negative and would then index
    // kHex out of range.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) return std::string(1, c);
    return std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bad is a lexical error travelling as a token, with the message in the token's text, so the lexer
// needs no separate error channel.
enum class TokenKind { End, Word, Quoted, Open, Close, Equals, Hex, Bad };

// `text` and `bytes` are filled only for the kinds named beside them. `line` is where the token
// starts, even if its hex data runs over several lines.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;                 // word, quoted text or error message
    std::vector<std::uint8_t> bytes;  // hex data
    int line = 1;
};

// Splits the source into tokens on demand. It holds a view, so the source text must outlive it.
// The caller has to stop at a Bad token: after an unexpected character the position does not move,
// and asking again would return the same error.
class Lexer {
public:
    explicit Lexer(std::string_view source) : src_(source) {}

    Token Next() {
        SkipBlanks();
        Token t;
        // Taken after the blanks are skipped; earlier it would name the line of the previous
        // token.
        t.line = line_;
        // A new token has kind End, so this reports the end, and does so again on each further
        // call.
        if (pos_ >= src_.size()) return t;
        const char c = src_[pos_];
        if (c == '{' || c == '}' || c == '=') {
            ++pos_;
            t.kind = c == '{' ? TokenKind::Open : c == '}' ? TokenKind::Close : TokenKind::Equals;
            return t;
        }
        if (c == '"') return Quoted(t);
        if (c == '<') return Hex(t);
        if (IsBareChar(c)) {
            const std::size_t start = pos_;
            while (pos_ < src_.size() && IsBareChar(src_[pos_])) ++pos_;
            t.kind = TokenKind::Word;
            t.text = std::string(src_.substr(start, pos_ - start));
            return t;
        }
        return Bad(t, "unexpected character '" + Shown(c) + "'");
    }

private:
    void SkipBlanks() {
        while (pos_ < src_.size()) {
            const char c = src_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    static Token Bad(Token t, std::string message) {
        t.kind = TokenKind::Bad;
        t.text = std::move(message);
        return t;
    }

    // Reads up to the closing quote and resolves escapes. A raw newline ends it with an error, so
    // a forgotten quote is reported on its own line instead of swallowing the lines below; a line
    // break in a text is written \n.
    Token Quoted(Token t) {
        ++pos_;
        std::string text;
        while (true) {
            if (pos_ >= src_.size() || src_[pos_] == '\n') return Bad(t, "unterminated quoted text");
            const char c = src_[pos_++];
            if (c == '"') break;
            // The document keeps texts NUL-terminated: a zero byte would cut it.
            if (c == '\0') return Bad(t, "quoted text holds a raw zero byte");
            if (c != '\\') {
                text.push_back(c);
                continue;
            }
            if (pos_ >= src_.size()) return Bad(t, "unterminated quoted text");
            const char e = src_[pos_++];
            switch (e) {
                case '"':
                    text.push_back('"');
                    break;
                case '\\':
                    text.push_back('\\');
                    break;
                case 'n':
                    text.push_back('\n');
                    break;
                case 'r':
                    text.push_back('\r');
                    break;
                case 't':
                    text.push_back('\t');
                    break;
                case 'x': {
                    // Each digit is bounds-checked by itself, so a source ending inside the escape
                    // gives -1 instead of reading past the end. Exactly two digits are used: \x41
                    // is 4 * 16 + 1 = 65, 'A', and a digit after that is ordinary text.
                    const int hi = pos_ < src_.size() ? HexDigit(src_[pos_]) : -1;
                    const int lo = pos_ + 1 < src_.size() ? HexDigit(src_[pos_ + 1]) : -1;
                    if (hi < 0 || lo < 0) return Bad(t, "\\x needs two hex digits");
                    // The escaped form of the zero byte is refused for the same reason as the raw
                    // one: it would end the stored text early.
                    if (hi == 0 && lo == 0) return Bad(t, "texts cannot hold a zero byte");
                    text.push_back(static_cast<char>(hi * 16 + lo));
                    pos_ += 2;
                    break;
                }
                default:
                    return Bad(t, std::string("unknown escape '\\") + e + "'");
            }
        }
        t.kind = TokenKind::Quoted;
        t.text = std::move(text);
        return t;
    }

    // Reads digit pairs up to '>'. Blanks and line breaks may stand anywhere, even inside a pair,
    // so <4 1> is the single byte 0x41. Comments are not recognised here: '#' is a bad digit.
    Token Hex(Token t) {
        ++pos_;
        // The first digit of an unfinished pair, or -1 when the next digit starts a new byte.
        int high = -1;
        while (true) {
            if (pos_ >= src_.size()) return Bad(t, "unterminated hex data");
            const char c = src_[pos_++];
            if (c == '>') break;
            if (c == ' ' || c == '\t' || c == '\r') continue;
            if (c == '\n') {
                // Line breaks inside the data still have to be counted, or every later message
                // would name too early a line.
                ++line_;
                continue;
            }
            const int d = HexDigit(c);
            if (d < 0) return Bad(t, "bad hex digit '" + Shown(c) + "'");
            if (high < 0) {
                high = d;
            } else {
                t.bytes.push_back(static_cast<std::uint8_t>(high * 16 + d));
                high = -1;
            }
        }
        // A digit left without a partner means one was lost or added, so the data is refused
        // rather than padded.
        if (high >= 0) return Bad(t, "hex data has an odd number of digits");
        t.kind = TokenKind::Hex;
        return t;
    }

    std::string_view src_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Names may be quoted, which lets them hold blanks and other characters that a word cannot.
bool IsName(const Token& t) {
    return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted;
}

std::string Describe(const Token& t) {
    switch (t.kind) {
        case TokenKind::End:
            return "the end of the text";
        case TokenKind::Open:
            return "'{'";
        case TokenKind::Close:
            return "'}'";
        case TokenKind::Equals:
            return "'='";
        case TokenKind::Hex:
            return "hex data";
        default:
            return "'" + t.text + "'";
    }
}

// Parses a whole word as a number; trailing characters or a value outside T's range make it fail.
// std::from_chars does not accept a leading '+', so that sign is stepped over first.
template <typename T>
bool ParseWhole(const std::string& word, T& out) {
    const char* first = word.data();
    const char* last = first + word.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

// Parses and builds in one pass, without a syntax tree in between. The caller's tree and data
// vector are filled directly, so after a failure they hold whatever was built up to the error.
class Builder {
public:
    // Empty file values point at `emptyOffset`, which should be the end of
    // the finished data file.
    Builder(std::string_view text, R2Tree& tree, std::vector<std::uint8_t>& data, std::uint32_t emptyOffset)
        : lex_(text), tree_(tree), data_(data), emptyOffset_(emptyOffset) {}

    // Tells R2TextToTree whether the offset for empty values was used at all, and so whether a
    // second build can matter.
    bool SawEmptyFile() const { return sawEmptyFile_; }

    bool Run(std::string& error) {
        // Both outputs start empty on each run, which is what allows a second Builder to work on
        // the same tree and data.
        tree_.Reset();
        data_.clear();
        while (true) {
            Token t = lex_.Next();
            if (t.kind == TokenKind::Bad) return Fail(t.line, t.text, error);
            // The end is acceptable here, between items; whether blocks are still open is checked
            // after the loop. A text with no items at all succeeds and leaves an empty tree.
            if (t.kind == TokenKind::End) break;
            if (t.kind == TokenKind::Close) {
                if (open_.empty()) return Fail(t.line, "'}' without an open block", error);
                // EndBlock needs the block's name, so the entry is popped only after the call.
                if (!tree_.EndBlock(open_.back().name.c_str())) {
                    return Fail(t.line, "no room to close block \"" + open_.back().name + "\"", error);
                }
                open_.pop_back();
                continue;
            }
            if (!IsName(t)) return Fail(t.line, "expected a block or a value, found " + Describe(t), error);
            // The second token decides what the first one was: '{' makes it a block name, anything
            // else requires it to be a type.
            Token u = lex_.Next();
            if (u.kind == TokenKind::Bad) return Fail(u.line, u.text, error);
            // Tested before the type words, so "int {" opens a block named int. Type words count
            // only when unquoted.
            if (u.kind == TokenKind::Open) {
                if (!OpenBlock(t, error)) return false;
            } else if (t.kind == TokenKind::Word && IsType(t.text)) {
                if (!Value(t, std::move(u), error)) return false;
            } else {
                return Fail(u.line, "expected '{' or a value type before " + Describe(u), error);
            }
        }
        if (!open_.empty()) {
            // Names the innermost open block and the line that opened it, which helps more than
            // the line where the text ends.
            return Fail(open_.back().line, "block \"" + open_.back().name + "\" is not closed", error);
        }
        return true;
    }

private:
    // An open block: its name for EndBlock and its opening line for the message about a missing
    // '}'.
    struct OpenEntry {
        std::string name;
        int line;
    };

    static bool IsType(const std::string& w) {
        return w == "int" || w == "float" || w == "bool" || w == "string" || w == "file";
    }

    static bool Fail(int line, const std::string& message, std::string& error) {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    }

    bool OpenBlock(const Token& name, std::string& error) {
        if (name.text.empty()) return Fail(name.line, "a block needs a name", error);
        // rootSeen_ stays set after the root closes, so a second block at the top level is
        // refused, while nested blocks pass because open_ is not empty.
        if (open_.empty() && rootSeen_) return Fail(name.line, "a document has only one root block", error);
        if (!tree_.BeginBlock(name.text.c_str())) {
            return Fail(name.line, "no room for block \"" + name.text + "\"", error);
        }
        open_.push_back({name.text, name.line});
        rootSeen_ = true;
        return true;
    }

    // Handles the rest of `type name = value`; Run has already read the type and the name.
    bool Value(const Token& type, Token name, std::string& error) {
        if (name.kind == TokenKind::Bad) return Fail(name.line, name.text, error);
        if (!IsName(name)) return Fail(name.line, "expected a name after '" + type.text + "'", error);
        if (name.text.empty()) return Fail(name.line, "a value needs a name", error);
        const Token eq = lex_.Next();
        if (eq.kind != TokenKind::Equals)
            return Fail(eq.line, "expected '=' after \"" + name.text + "\"", error);
        const Token v = lex_.Next();
        if (v.kind == TokenKind::Bad) return Fail(v.line, v.text, error);
        if (open_.empty()) return Fail(type.line, "a value must stand inside a block", error);
        std::string problem;
        const int written = Write(type.text, name.text.c_str(), v, problem);
        // Must come before the zero test: a bad value also returns 0, and would otherwise be
        // reported as a lack of room.
        if (!problem.empty()) return Fail(v.line, problem, error);
        if (written == 0) return Fail(type.line, "no room for \"" + name.text + "\"", error);
        return true;
    }

    // The writer's result (1/0), or 0 with `problem` set for a bad value.
    int Write(const std::string& type, const char* name, const Token& v, std::string& problem) {
        R2NodeBuffer& nodes = tree_.Nodes();
        const bool word = v.kind == TokenKind::Word;
        if (type == "int") {
            std::int32_t n = 0;
            if (!word || !ParseWhole(v.text, n)) return Bad("an int value", v, problem);
            // Flipping the lowest bit gives a default that cannot equal the value: 5 gets 4, and 4
            // gets 5.
            return nodes.AddInt(name, n, n ^ 1);  // a default that differs: always written
        }
        if (type == "float") {
            float f = 0.0f;
            if (!word || !ParseWhole(v.text, f)) return Bad("a float value", v, problem);
            // NaN compares unequal to every float, itself included, so no value can equal this
            // default.
            return nodes.AddFloat(name, f, std::numeric_limits<float>::quiet_NaN());
        }
        if (type == "bool") {
            // -1 means not decided yet. The words true and false settle it as 1 or 0; otherwise
            // the word has to be a number from 0 to 255, since the value is one byte and Writer
            // prints bytes other than 0 and 1 as numbers.
            int b = -1;
            if (word && v.text == "true") b = 1;
            if (word && v.text == "false") b = 0;
            if (b < 0 && (!word || !ParseWhole(v.text, b) || b < 0 || b > 255)) {
                return Bad("true, false or 0-255", v, problem);
            }
            const auto byte = static_cast<std::uint8_t>(b);
            return nodes.AddBool(name, byte, static_cast<std::uint8_t>(byte ^ 1));
        }
        if (type == "string") {
            if (v.kind != TokenKind::Quoted) return Bad("quoted text", v, problem);
            // Refused with its own message, because a plain 0 result would be reported as a lack
            // of room.
            if (v.text.empty()) {
                problem = "a string value cannot be empty";
                return 0;
            }
            return nodes.AddString(name, v.text.c_str(), nullptr);
        }
        // IsType admits five words and four are handled above, so what remains is a file value.
        if (v.kind != TokenKind::Hex) return Bad("hex data in <>", v, problem);
        if (v.bytes.empty()) {
            sawEmptyFile_ = true;
            return nodes.AddFile(name, emptyOffset_);
        }
        // Offsets are 32 bits wide. Limiting the total, not just the start of this value, keeps
        // the end of the file expressible too, which empty values need as their offset.
        if (data_.size() + v.bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
            problem = "the data file would pass 4 GiB";
            return 0;
        }
        // The value starts where the data ends now: after a first value of 3 bytes the next gets
        // offset 3. The bytes follow only if the node was stored, so no data is left without an
        // owner.
        const int written = nodes.AddFile(name, static_cast<std::uint32_t>(data_.size()));
        if (written != 0) data_.insert(data_.end(), v.bytes.begin(), v.bytes.end());
        return written;
    }

    // Returns 0 so that Write can pass it straight on; the filled `problem` marks it as a bad
    // value.
    static int Bad(const char* expected, const Token& v, std::string& problem) {
        problem = std::string("expected ") + expected + ", found " + Describe(v);
        return 0;
    }

    Lexer lex_;
    R2Tree& tree_;
    std::vector<std::uint8_t>& data_;
    // Blocks begun and not yet ended, innermost last. It is empty before the root opens and after
    // it closes.
    std::vector<OpenEntry> open_;
    bool rootSeen_ = false;
    std::uint32_t emptyOffset_ = 0;
    bool sawEmptyFile_ = false;
};

// ---- writing ----

void AppendQuoted(std::string& out, const char* text) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char* p = text; *p != '\0'; ++p) {
        // Unsigned, so that bytes from 0x80 up shift and index kHex correctly. They are written as
        // escapes, 0xE9 as \xe9, which keeps the output plain ASCII.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

void AppendName(std::string& out, const char* name) {
    // Quotes an empty name and any name with characters a word cannot hold. A '+' also brings
    // quotes, although the lexer would accept it bare. Type words need none, since the reader
    // tells them apart by position.
    const bool bare = name[0] != '\0' && std::all_of(name, name + std::char_traits<char>::length(name),
                                                     [](char c) { return IsBareChar(c) && c != '+'; });
    if (bare) {
        out += name;
    } else {
        AppendQuoted(out, name);
    }
}

// Where the writer's text goes, a piece at a time; false when it cannot take
// more. A null sink throws the text away (a checking pass).
using TextSink = std::function<bool(std::string_view)>;

// Produces the text by one walk over the node buffer. It keeps a reference to the tree and a view
// of the data, so both must outlive it and stay unchanged while it runs.
class Writer {
public:
    Writer(const R2Tree& tree, std::span<const std::uint8_t> data) : tree_(tree), data_(data) {}

    bool Run(const TextSink& sink, std::string& error) {
        if (tree_.Nodes().OpenBlockCount() != 0) {
            error = "the document has a block that is not closed";
            return false;
        }
        // Before the walk, because AppendHex finds the end of a value in the finished list of
        // offsets.
        if (!CollectFileOffsets(error)) return false;
        std::string out;
        // Hands the text over in pieces of about this size.
        constexpr std::size_t kPiece = 1 << 16;
        auto flush = [&]() {
            // A null sink counts as success and the text is still cleared, so a checking pass
            // needs little memory and meets the same errors as a real one.
            const bool ok = !sink || sink(out);
            out.clear();
            return ok;
        };
        const R2NodeBuffer& nodes = tree_.Nodes();
        int depth = 0;
        std::int32_t pos = 0;
        while (pos < nodes.Used()) {
            // Checked between nodes, so the piece size is a threshold and not a maximum: a file
            // value of 1 MiB adds 2,097,152 hex characters to a single piece.
            if (out.size() >= kPiece && !flush()) return WriteFailed(error);
            if (!nodes.HasNode(pos)) return Damaged(error);
            const std::int32_t kind = nodes.KindAt(pos);
            const char* name = tree_.Names().GetText(nodes.NameIdAt(pos));
            if (name == nullptr) return Damaged(error);
            if (kind == r2::kKindEnd) {
                // An end node with no open block would take the depth below zero.
                if (depth == 0) return Damaged(error);
                // Lowered before indenting, so the closing brace lines up with the line that
                // opened the block.
                --depth;
                Indent(out, depth);
                out += "}\n";
                pos += r2::kBlockNodeBytes;
                continue;
            }
            Indent(out, depth);
            if (kind == r2::kKindBegin) {
                AppendName(out, name);
                out += " {\n";
                ++depth;
                pos += r2::kBlockNodeBytes;
                continue;
            }
            // Begin and end nodes are handled above, so any kind but a value is damage, and so is
            // a value node that would reach past the used bytes.
            if (kind != r2::kKindValue || pos > nodes.Used() - r2::kValueNodeBytes) return Damaged(error);
            if (!AppendValue(out, pos, name, error)) return false;
            pos += r2::kValueNodeBytes;
        }
        // The nodes ran out with blocks still open, so end nodes are missing.
        if (depth != 0) return Damaged(error);
        return flush() || WriteFailed(error);
    }

private:
    static bool Damaged(std::string& error) {
        error = "the document's nodes are damaged";
        return false;
    }

    static bool WriteFailed(std::string& error) {
        error = "writing the text failed";
        return false;
    }

    // Four spaces per level, up to kMaxIndentLevels levels: deeper levels
    // keep that indent, so the text grows with the document, not with the
    // square of its depth.
    static void Indent(std::string& out, int depth) {
        out.append(static_cast<std::size_t>(std::min(depth, kMaxIndentLevels)) * 4, ' ');
    }

    // Offsets of every file value, sorted and unique: a value's bytes end where
    // the next offset begins.
    bool CollectFileOffsets(std::string& error) {
        const R2NodeBuffer& nodes = tree_.Nodes();
        std::int32_t pos = 0;
        // Ends quietly where no node is found. If that is before the end of the used bytes, Run's
        // own walk stops at the same place and reports the damage.
        while (nodes.HasNode(pos)) {
            const std::int32_t kind = nodes.KindAt(pos);
            if (kind == r2::kKindValue && nodes.TypeAt(pos) == r2::kTypeFile) {
                const std::uint32_t offset = nodes.ValueAt(pos);
                // An offset at the very end is an empty value.
                if (offset > data_.size()) {
                    error =
                        "file value \"" + std::string(NameOr(pos)) + "\" lies past the end of the data file";
                    return false;
                }
                offsets_.push_back(offset);
            }
            pos += kind == r2::kKindValue ? r2::kValueNodeBytes : r2::kBlockNodeBytes;
        }
        // AppendHex searches this list with upper_bound, which needs it sorted. Values sharing an
        // offset collapse into one entry and show the same bytes.
        std::sort(offsets_.begin(), offsets_.end());
        offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());
        return true;
    }

    // For the error message alone: the offsets are collected before Run has checked the names, so
    // a name may be missing here.
    const char* NameOr(std::int32_t pos) const {
        const char* name = tree_.Names().GetText(tree_.Nodes().NameIdAt(pos));
        return name != nullptr ? name : "?";
    }

    // Appends one line for the value at `pos`. On damage the line may be left half written in
    // `out`; Run then returns without flushing it.
    bool AppendValue(std::string& out, std::int32_t pos, const char* name, std::string& error) {
        const R2NodeBuffer& nodes = tree_.Nodes();
        // The same 32 bits serve each type: a text id, a signed integer, the bits of a float, a
        // byte or an offset into the data file.
        const std::uint32_t raw = nodes.ValueAt(pos);
        char number[64];
        switch (nodes.TypeAt(pos)) {
            case r2::kTypeString: {
                const char* text = tree_.Values().GetText(static_cast<std::int32_t>(raw));
                if (text == nullptr) return Damaged(error);
                out += "string ";
                AppendName(out, name);
                out += " = ";
                AppendQuoted(out, text);
                break;
            }
            case r2::kTypeInt: {
                auto r = std::to_chars(number, number + sizeof number, static_cast<std::int32_t>(raw));
                out += "int ";
                AppendName(out, name);
                out += " = ";
                out.append(number, r.ptr);
                break;
            }
            case r2::kTypeFloat: {
                // Without a precision, std::to_chars gives the shortest text that reads back as
                // the same float, so a finite value survives the trip through text.
                auto r = std::to_chars(number, number + sizeof number, std::bit_cast<float>(raw));
                out += "float ";
                AppendName(out, name);
                out += " = ";
                out.append(number, r.ptr);
                break;
            }
            case r2::kTypeBool: {
                // Only the low byte carries the value. 1 and 0 become words, and any other byte,
                // such as 200, is printed as a number that the reader accepts again.
                const std::uint32_t b = raw & 0xFFu;
                out += "bool ";
                AppendName(out, name);
                out += " = ";
                out += b == 1 ? "true" : b == 0 ? "false" : std::to_string(b);
                break;
            }
            case r2::kTypeFile: {
                out += "file ";
                AppendName(out, name);
                out += " = <";
                AppendHex(out, raw);
                out += ">";
                break;
            }
            default:
                return Damaged(error);
        }
        out += "\n";
        return true;
    }

    void AppendHex(std::string& out, std::uint32_t offset) const {
        static const char kHex[] = "0123456789abcdef";
        // Finds the first offset greater than this one; the last value runs to the end of the
        // data. With offsets 0 and 3 in 10 bytes, the first value is bytes 0..2 and the second
        // 3..9. A value at offset 10 has nothing to print and becomes <>.
        auto next = std::upper_bound(offsets_.begin(), offsets_.end(), offset);
        const std::size_t end = next == offsets_.end() ? data_.size() : *next;
        for (std::size_t i = offset; i < end; ++i) {
            out.push_back(kHex[data_[i] >> 4]);
            out.push_back(kHex[data_[i] & 15]);
        }
    }

    const R2Tree& tree_;
    std::span<const std::uint8_t> data_;
    // Filled by CollectFileOffsets; sorted and free of duplicates once it returns.
    std::vector<std::uint32_t> offsets_;
};

}  // namespace

bool R2TextToTree(std::string_view text, R2Tree& tree, std::vector<std::uint8_t>& dataFile,
                  std::string& error) {
    // The final size is unknown at this point, so empty file values provisionally get offset 0.
    Builder first(text, tree, dataFile, 0);
    if (!first.Run(error)) return false;
    // With no data at all, 0 already is the end of the file, so one build is enough.
    if (!first.SawEmptyFile() || dataFile.empty()) return true;
    // Empty file values point at the end of the data file, which is known
    // only now: build again with it.
    const auto end = static_cast<std::uint32_t>(dataFile.size());
    // The same text puts every non-empty value at the same offset again, so `end` still holds. For
    // a 3-byte value beside an empty one, the empty value moves from 0 to 3; left at 0 it would be
    // written back with the other value's bytes.
    return Builder(text, tree, dataFile, end).Run(error);
}

bool R2TreeToText(const R2Tree& tree, std::span<const std::uint8_t> dataFile, std::string& text,
                  std::string& error) {
    // Collected in a local string, so the caller's text stays as it was when the walk fails.
    std::string out;
    const TextSink append = [&out](std::string_view piece) {
        out.append(piece);
        return true;
    };
    if (!Writer(tree, dataFile).Run(append, error)) return false;
    text = std::move(out);
    return true;
}

bool R2TreeToStream(const R2Tree& tree, std::span<const std::uint8_t> dataFile, std::FILE* out,
                    std::string& error) {
    if (out == nullptr) {
        error = "no stream to write to";
        return false;
    }
    // A checking pass first, so a damaged document writes nothing.
    if (!Writer(tree, dataFile).Run(nullptr, error)) return false;
    // A short write counts as failure and ends the walk.
    const TextSink write = [out](std::string_view piece) {
        return piece.empty() || std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    };
    // Content errors were ruled out by the checking pass, but a failing stream can still be left
    // with part of the text. The stream is neither flushed nor closed here; that stays with the
    // caller.
    return Writer(tree, dataFile).Run(write, error);
}

}  // namespace varnok
