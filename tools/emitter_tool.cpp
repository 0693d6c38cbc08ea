// emitter-tool: writes particle emitter files from their readable sources.
//
//   emitter-tool build SOURCE.txt OUT.emt
//   emitter-tool build-all SOURCE_FOLDER OUT_FOLDER   (every *.txt -> <stem>.emt)
//
// A source is a list of lines; '#' starts a comment. "period SECONDS" sets
// the cycle period (30 when absent). "emitter N" (0..9) starts emitter N's
// block and enables it ("enabled 0" in the block keeps it in the file but
// disabled); "path N" starts path N's block. Every setting left out keeps
// the default of a new emitter. Emitter settings, ranges given as MIN MAX:
//   shape point|path|model|area     flags HEX          burst COUNT
//   speed MIN MAX (x 0.01)          vertical MIN MAX   angle MIN MAX (degrees)
//   window START END (percent of the period)           interval SECONDS
//   life MIN MAX (seconds)          max COUNT          timer SECONDS
//   size1 MIN MAX, size2 MIN MAX (x 0.01)              ignored MIN MAX
//   value1 .. value4 MIN MAX        spin1 MIN MAX      spin2 MIN MAX
//   offset X Y Z                    gravity G          blend SOURCE DEST
//   area WIDTH DEPTH (x 0.01)       area-angles X Y Z  angle-speeds X Y Z
//   area-normal X Y Z               model NAME         texture NAME
//   colour I R G B A  (entry 0..31, bytes)
//   ramp R G B A R G B A  (entries 0..31 from the first colour to the second)
// Path settings: "speed S" and up to 20 lines "point X Y Z".
// Errors name the source line; nothing is written for a source with errors.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_limit.h"
#include "tools/tool_file_io.h"
#include "ui/elements/emitter_file.h"

using namespace varnok::ui;

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "emitter-tool: %s\n", message.c_str());
    return 1;
}

class SourceReader {
public:
    SourceReader(std::string name, EmitterFile& file) : name_(std::move(name)), file_(file) {}

    bool Line(std::size_t number, const std::string& text) {
        number_ = number;
        std::string line = text.substr(0, text.find('#'));
        std::istringstream in(line);
        std::string key;
        if (!(in >> key)) return true;
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        words_ = words;
        if (key == "period") return Floats(1) && Set(file_.period, 0);
        if (key == "emitter" || key == "path") {
            std::int32_t index = 0;
            if (words.size() != 1 || !Int(words[0], index) || index < 0 || index >= kParticleEmitters) {
                return Error(key + " needs an index 0..9");
            }
            emitter_ = key == "emitter" ? index : -1;
            path_ = key == "path" ? index : -1;
            if (emitter_ >= 0) file_.mask |= 1u << index;
            return true;
        }
        if (path_ >= 0) return PathLine(key);
        if (emitter_ >= 0) return EmitterLine(key);
        return Error("\"" + key + "\" before any emitter or path");
    }

private:
    bool Error(const std::string& message) {
        std::fprintf(stderr, "emitter-tool: %s:%zu: %s\n", name_.c_str(), number_, message.c_str());
        return false;
    }
    static bool Int(const std::string& word, std::int32_t& out) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(word.c_str(), &end, 0);
        if (errno != 0 || end == word.c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
            return false;
        }
        out = static_cast<std::int32_t>(value);
        return true;
    }
    // Checks that the line holds exactly n numbers and keeps them.
    bool Floats(std::size_t n) {
        if (words_.size() != n) return Error("expected " + std::to_string(n) + " numbers");
        numbers_.clear();
        for (const std::string& w : words_) {
            char* end = nullptr;
            const float value = std::strtof(w.c_str(), &end);
            if (end == w.c_str() || *end != '\0') return Error("\"" + w + "\" is not a number");
            numbers_.push_back(value);
        }
        return true;
    }
    bool Set(float& out, std::size_t k) {
        out = numbers_[k];
        return true;
    }
    bool Range(FloatRange& out) {
        if (!Floats(2)) return false;
        out = {numbers_[0], numbers_[1]};
        return true;
    }
    bool Vector(varnok::engine::EngineVector& out) {
        if (!Floats(3)) return false;
        out = {numbers_[0], numbers_[1], numbers_[2]};
        return true;
    }
    bool Count(std::int32_t& out, std::int32_t most) {
        if (words_.size() != 1 || !Int(words_[0], out) || out < 0 || out > most) {
            return Error("expected a count 0.." + std::to_string(most));
        }
        return true;
    }
    bool Byte(const std::string& word, std::uint8_t& out) {
        std::int32_t value = 0;
        if (!Int(word, value) || value < 0 || value > 255)
            return Error("\"" + word + "\" is not a byte 0..255");
        out = static_cast<std::uint8_t>(value);
        return true;
    }
    bool Name(std::string& out) {
        if (words_.size() != 1 || words_[0].size() >= kEmitterNameChars)
            return Error("expected one name of up to 255 characters");
        out = words_[0];
        return true;
    }

    bool EmitterLine(const std::string& key) {
        EmitterSettings& e = file_.emitters[emitter_];
        if (key == "shape") {
            static const std::map<std::string, std::int32_t> shapes = {
                {"point", kShapePoint}, {"path", kShapePath}, {"model", kShapeModel}, {"area", kShapeArea}};
            if (words_.size() != 1 || !shapes.count(words_[0]))
                return Error("shape is point, path, model or area");
            e.shape = shapes.at(words_[0]);
            return true;
        }
        if (key == "enabled") {
            std::int32_t on = 0;
            if (!Count(on, 1)) return false;
            if (on == 0) file_.mask &= ~(1u << emitter_);
            return true;
        }
        if (key == "flags") {
            char* end = nullptr;
            errno = 0;
            const unsigned long flags = words_.size() == 1 ? std::strtoul(words_[0].c_str(), &end, 0) : 0;
            if (words_.size() != 1 || errno != 0 || end == words_[0].c_str() || *end != '\0' ||
                flags > 0xFFFFFFFFul || words_[0][0] == '-') {
                return Error("expected a flag word");
            }
            e.flags = static_cast<std::uint32_t>(flags);
            return true;
        }
        if (key == "burst") return Count(e.burstCount, kMaxParticlesPerEmitter);
        if (key == "max") return Count(e.maxParticles, kMaxParticlesPerEmitter);
        if (key == "speed") return Range(e.speed);
        if (key == "vertical") return Range(e.vertical);
        if (key == "angle") return Range(e.angle);
        if (key == "window") return Range(e.window);
        if (key == "life") return Range(e.life);
        if (key == "size1") return Range(e.size1);
        if (key == "size2") return Range(e.size2);
        if (key == "ignored") return Range(e.ignoredRange);
        if (key == "spin1") return Range(e.spin1);
        if (key == "spin2") return Range(e.spin2);
        if (key.size() == 6 && key.compare(0, 5, "value") == 0 && key[5] >= '1' && key[5] <= '4') {
            const int k = key[5] - '1';
            if (!Floats(2)) return false;
            e.valueMin[k] = numbers_[0];
            e.valueMax[k] = numbers_[1];
            return true;
        }
        if (key == "interval") return Floats(1) && Set(e.interval, 0);
        if (key == "timer") return Floats(1) && Set(e.timer, 0);
        if (key == "gravity") return Floats(1) && Set(e.gravity, 0);
        if (key == "offset") return Vector(e.offset);
        if (key == "area-angles") return Vector(e.areaAngles);
        if (key == "area-normal") return Vector(e.areaNormal);
        if (key == "angle-speeds") return Vector(e.angleSpeeds);
        if (key == "area") {
            if (!Floats(2)) return false;
            e.areaWidth = numbers_[0];
            e.areaDepth = numbers_[1];
            return true;
        }
        if (key == "blend") {
            std::int32_t source = 0, destination = 0;
            if (words_.size() != 2 || !Int(words_[0], source) || !Int(words_[1], destination) || source < 0 ||
                source > 0xFFFF || destination < 0 || destination > 0xFFFF) {
                return Error("expected two blend modes 0..65535");
            }
            e.sourceBlend = static_cast<std::uint16_t>(source);
            e.destinationBlend = static_cast<std::uint16_t>(destination);
            return true;
        }
        if (key == "model") return Name(e.modelName);
        if (key == "texture") return Name(e.textureName);
        if (key == "colour") {
            std::int32_t index = 0;
            if (words_.size() != 5 || !Int(words_[0], index) || index < 0 || index > 31) {
                return Error("expected an entry 0..31 and four bytes");
            }
            for (int c = 0; c < 4; ++c) {
                if (!Byte(words_[1 + c], e.colours[index * 4 + c])) return false;
            }
            return true;
        }
        if (key == "ramp") {
            if (words_.size() != 8) return Error("expected two colours of four bytes");
            std::uint8_t from[4], to[4];
            for (int c = 0; c < 4; ++c) {
                if (!Byte(words_[c], from[c]) || !Byte(words_[4 + c], to[c])) return false;
            }
            for (int i = 0; i < 32; ++i) {
                for (int c = 0; c < 4; ++c) {
                    e.colours[i * 4 + c] = static_cast<std::uint8_t>(from[c] + (to[c] - from[c]) * i / 31);
                }
            }
            return true;
        }
        return Error("unknown emitter setting \"" + key + "\"");
    }

    bool PathLine(const std::string& key) {
        PathRecord& path = file_.paths[path_];
        if (key == "speed") return Floats(1) && Set(path.speed, 0);
        if (key == "point") {
            if (path.points.size() >= static_cast<std::size_t>(kPathMaxPoints))
                return Error("a path holds 20 points");
            varnok::engine::EngineVector p{};
            if (!Vector(p)) return false;
            path.points.push_back(p);
            return true;
        }
        return Error("unknown path setting \"" + key + "\"");
    }

    std::string name_;
    EmitterFile& file_;
    std::size_t number_ = 0;
    std::int32_t emitter_ = -1;
    std::int32_t path_ = -1;
    std::vector<std::string> words_;
    std::vector<float> numbers_;
};

int Build(const std::string& source, const std::string& out) {
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(source, bytes)) return Fail("cannot read " + source);
    EmitterFile file;
    for (PathRecord& path : file.paths) path.points.clear();
    SourceReader reader(source, file);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::size_t number = 0;
    bool ok = true;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ok = reader.Line(++number, line) && ok;
    }
    if (!ok) return 1;
    if (!varnok::tools::WriteFile(out, WriteEmitterFile(file))) return Fail("cannot write " + out);
    return 0;
}

int BuildAll(const std::string& folder, const std::string& out) {
    const int result = varnok::tools::BuildEachSource(folder, out, ".emt", Build);
    return result < 0 ? Fail("cannot list " + folder) : result;
}

constexpr const char* kUsage =
    "usage: emitter-tool build SOURCE.txt OUT.emt\n"
    "       emitter-tool build-all SOURCE_FOLDER OUT_FOLDER\n";

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if (args.size() == 3 && args[0] == "build-all") return BuildAll(args[1], args[2]);
    std::fputs(kUsage, args.size() == 1 && args[0] == "--help" ? stdout : stderr);
    return args.size() == 1 && args[0] == "--help" ? 0 : 2;
}
