// The store's recovery: the input becomes a save folder's journal, database or both (the first byte
// chooses; for both, the next 4 bytes give the database's length), the store opens it, is written
// to and closed, and must open again with every value it had at close.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/fuzz/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

class QuietSink final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view) override {}
};

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietSink quiet;
    static bool installed = [] {
        engine::AddLogSink(&quiet);
        return true;
    }();
    (void)installed;
    static const fuzz::ScratchDir scratch("foam-fuzz-store-");
    const fs::path& dir = scratch.path();
    if (size < 5) return 0;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    uint8_t mode = data[0] % 3;
    const uint8_t* body = data + 5;
    size_t n = size - 5;
    uint32_t databaseBytes = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    size_t split = std::min<size_t>(databaseBytes, n);
    if (mode == 0) WriteFile(dir / engine::KeyValueStore::kJournalName, body, n);
    if (mode == 1) WriteFile(dir / engine::KeyValueStore::kDatabaseName, body, n);
    if (mode == 2) {
        WriteFile(dir / engine::KeyValueStore::kDatabaseName, body, split);
        WriteFile(dir / engine::KeyValueStore::kJournalName, body + split, n - split);
    }
    std::vector<engine::PrefEntry> atClose;
    {
        engine::KeyValueStore store(dir.string());
        store.SetInt("fuzz.written", 7);
        store.GetString("name");
        atClose = store.Entries();
    }
    engine::KeyValueStore again(dir.string());
    if (again.GetInt("fuzz.written") != 7) std::abort();
    auto entries = again.Entries();
    if (entries.size() != atClose.size()) std::abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].key != atClose[i].key || entries[i].type() != atClose[i].type()) std::abort();
    return 0;
}
