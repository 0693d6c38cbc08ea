#pragma once
// The BMP and PNG image readers of the engine's image format registry.
//
// Both read a file through an engine stream (so every file system the engine
// serves works) and return a new image: 1- and 4-bit BMPs and PNGs of fewer
// than 8 bits per index give depth 4 (one index per byte), 8-bit indexed and
// grey images depth 8 with a palette, everything else 32-bit R, G, B, A.
// Failures return null and record an engine error: BMP errors under plug-in
// id 413, PNG errors under 269 (codes with bit 31 set are stored with id 0).
//
// BMP specifics: info headers of 12 bytes (core) and of 40 bytes or more
// (the bytes past the first 40 are skipped); negative heights are read as
// top-down rows; 8-bit run-length data that runs past a row's end is clipped
// to the row; 32-bit pixels are stored blue, green, red like 24-bit ones and
// are reversed the same way. Grey and RGB PNGs with a transparency chunk are
// read without it.

#include <cstdint>
#include <string>

namespace varnok::engine {

struct EngineImage;
struct EngineStream;

inline constexpr std::int32_t kBmpReaderPluginId = 413;
inline constexpr std::int32_t kPngReaderPluginId = 269;

EngineImage* ReadBmpImage(const char* fileName);
EngineImage* ReadPngImage(const char* fileName);

// The same readers over an open stream, positioned at the file's first byte
// (the stream is not closed).
EngineImage* ReadBmpImageFromStream(EngineStream* stream);
EngineImage* ReadPngImageFromStream(EngineStream* stream);

// Writes the image as a PNG file at the game path (8-bit RGBA; 4- and 8-bit
// images through their palette). The image, or null when it has no pixels,
// another depth, or the file cannot be written (an earlier file of that name
// is then left as it was).
EngineImage* WritePngImage(EngineImage* image, const char* fileName);
// The same for a new file that must not land anywhere else (a picture): a
// symbolic link at its name is refused, and on failure `why` (when given)
// names what stood in the way.
EngineImage* WriteNewPngImage(EngineImage* image, const char* fileName, std::string* why);

// Registers both readers for "bmp" and "png", and the PNG writer (the image
// module must be open); 1 when both formats were registered.
std::int32_t RegisterImageReaders();

}  // namespace varnok::engine
