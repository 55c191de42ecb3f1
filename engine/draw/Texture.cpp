/*
 * Builds RGBA8 pixel buffers, four bytes per pixel in row order, from a fill colour, an encoded
 * image or a few procedural patterns. File loading reads the bytes and hands them to the memory
 * decoder, which reports failure through a null result and an error string. The pattern makers
 * construct a texture and write it through SetPixel, looping over the stored size because the
 * constructor may have clamped the requested one. Only the bulk SetPixels calls Apply;
 * single-pixel writes do not.
 */
#include "engine/draw/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
// Atomic, so textures constructed on different threads still get distinct serials.
std::atomic<uint64_t> g_nextTextureSerial{1};

// Clamping first keeps the rounded result in 0..255, so the cast cannot wrap; 0.5 gives 127.5,
// which rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
}  // namespace

Texture::Texture(int width, int height, Color fill)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)), serial_(g_nextTextureSerial.fetch_add(1)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + static_cast<ptrdiff_t>(i));
}

std::shared_ptr<Texture> Texture::FromMemory(const uint8_t* data, size_t size, std::string& error) {
    // The upper limit also keeps the size within the int that stb_image takes.
    if (size == 0 || size > 512u * 1024u * 1024u) {
        error = "image data is empty or too large";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA output whatever the source holds, so the copy below can count four
    // bytes per pixel.
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!decoded) {
        error = std::string("cannot decode image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    // Sizes the constructor would clamp are refused here, since the copy relies on the buffer
    // matching w by h.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) {
        stbi_image_free(decoded);
        error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " outside 1..8192";
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h);
    std::copy(decoded, decoded + static_cast<size_t>(w) * static_cast<size_t>(h) * 4, tex->pixels_.begin());
    stbi_image_free(decoded);
    return tex;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open image '" + path + "'";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto tex = FromMemory(bytes.data(), bytes.size(), error);
    if (!tex) {
        error = "image '" + path + "': " + error;
        return nullptr;
    }
    tex->name = path;
    return tex;
}

std::shared_ptr<Texture> Texture::Solid(Color color) { return std::make_shared<Texture>(1, 1, color); }

std::shared_ptr<Texture> Texture::Gradient(int width, int height, Color top, Color bottom) {
    auto tex = std::make_shared<Texture>(width, height);
    for (int y = 0; y < tex->height_; ++y) {
        // Dividing by height - 1 puts the exact end colours on the first and last rows: with 5
        // rows, row 2 gets 2/4 = 0.5. A single row takes the top colour.
        Color c = Color::Lerp(top, bottom, tex->height_ > 1 ? static_cast<float>(y) / static_cast<float>(tex->height_ - 1) : 0);
        for (int x = 0; x < tex->width_; ++x) tex->SetPixel(x, y, c);
    }
    tex->wrap = TextureWrap::Clamp;
    return tex;
}

// Integer division finds the cell, and an odd column plus row picks b: with size 8 and 2 cells,
// pixel (4, 0) gives 1 + 0, so b.
std::shared_ptr<Texture> Texture::Checker(int size, int cells, Color a, Color b) {
    auto tex = std::make_shared<Texture>(size, size);
    cells = std::max(cells, 1);
    for (int y = 0; y < tex->height_; ++y)
        for (int x = 0; x < tex->width_; ++x)
            tex->SetPixel(x, y, ((x * cells / tex->width_) + (y * cells / tex->height_)) % 2 ? b : a);
    return tex;
}

std::shared_ptr<Texture> Texture::SoftCircle(int size) {
    auto tex = std::make_shared<Texture>(size, size, Color::clear());
    const float r = static_cast<float>(tex->width_) * 0.5f;
    for (int y = 0; y < tex->height_; ++y) {
        for (int x = 0; x < tex->width_; ++x) {
            // The half offset measures from pixel centres, keeping the disc symmetric.
            float dx = (static_cast<float>(x) + 0.5f - r) / r, dy = (static_cast<float>(y) + 0.5f - r) / r;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = Mathf::Clamp01(1.0f - d);
            // Smoothstep eases alpha at centre and rim: distance 0.75 leaves a = 0.25, giving
            // about 0.16. Corners beyond the radius clamp to 0.
            tex->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
        }
    }
    tex->wrap = TextureWrap::Clamp;
    return tex;
}

Color Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
    // Writes outside the image are dropped, whereas GetPixel reads the nearest edge pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

bool Texture::SetPixels(std::vector<uint8_t> rgba) {
    // A buffer of the wrong length is refused and the old pixels stay, because indexing trusts
    // width and height.
    if (rgba.size() != pixels_.size()) return false;
    pixels_ = std::move(rgba);
    Apply();
    return true;
}

}  // namespace engine
