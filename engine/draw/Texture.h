// engine/draw/Texture.h — an RGBA8 image kept on the CPU and mirrored to the GPU on demand.
//
// Rows are stored top row first (as in PNG files); uv (0, 0) is the bottom-left corner of the image.
// `version()` changes whenever the pixels do (Apply), so the GPU copy is refreshed only then.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace engine {

enum class TextureFilter : uint8_t { Point, Bilinear };
FOAM_ENUM_VALUES(TextureFilter, Point, Bilinear)
enum class TextureWrap : uint8_t { Repeat, Clamp };
FOAM_ENUM_VALUES(TextureWrap, Repeat, Clamp)

class Texture final {
public:
    // A width × height image filled with `fill`; sizes are clamped to [1, 8192].
    Texture(int width, int height, Color fill = Color::white());

    // Decodes a PNG (or JPEG/BMP/TGA) file; nullptr with `error` naming the file and the reason.
    static std::shared_ptr<Texture> LoadFile(const std::string& path, std::string& error);
    static std::shared_ptr<Texture> FromMemory(const uint8_t* data, size_t size, std::string& error);
    // Generated textures.
    static std::shared_ptr<Texture> Solid(Color color);
    // Vertical gradient, `top` at the first row, `bottom` at the last.
    static std::shared_ptr<Texture> Gradient(int width, int height, Color top, Color bottom);
    // Two-colour checker board with `cells` squares along each side.
    static std::shared_ptr<Texture> Checker(int size, int cells, Color a, Color b);
    // White disc fading to transparent at the rim (particles, blob shadows).
    static std::shared_ptr<Texture> SoftCircle(int size = 64);

    std::string name;
    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Repeat;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }  // RGBA, width * height * 4
    Color GetPixel(int x, int y) const;  // clamped coordinates, y = 0 the top row
    void SetPixel(int x, int y, Color c);  // outside the image: ignored; call Apply() after edits
    // Replaces every pixel; refused (false) when the size does not match width * height * 4.
    bool SetPixels(std::vector<uint8_t> rgba);
    void Apply() { ++version_; }

    uint32_t version() const { return version_; }
    uint64_t serial() const { return serial_; }

private:
    int width_ = 1;
    int height_ = 1;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
    uint64_t serial_ = 0;
};

}  // namespace engine
