// engine/storage/KeyValueStore.h — typed values under text keys, kept across runs and crashes.
//
// Values are 32-bit ints, 32-bit floats or strings. A read of an absent key, or of a key holding
// another type, returns the caller's default. Writes are visible to reads at once.
//
// Durability: every write is appended to a small journal file with one write() before the call
// returns, so the next run sees it even if the process dies right after (a crash or a kill; not a
// power cut). Queued writes go to the SQLite database (WAL mode) in one transaction per Commit(),
// on a writer thread; the app commits once per frame and saves on pause and quit. Every write has a
// sequence number, kept in the journal record and, for the last write committed, in the database:
// opening replays only the journal records newer than the database, so a journal that outlived a
// commit never rolls values back. The journal is emptied whenever the database holds all of it, and
// a write saves synchronously first when it has grown past a few MiB without that happening. A
// failed commit is tried again with the next one; a failed journal write is cut off and tried again,
// then journaling pauses (with an error in the log) until the database has caught up.
//
// A torn last journal record (a kill in the middle of its write) is dropped quietly. A damaged
// database or journal is moved aside ("<file>.damaged-<UTC time>") with a warning naming it, after
// the journal's good records are committed; a damaged database starts from defaults. Saved floats
// that are non-finite or outside float range read as absent, with a warning. A save folder that can
// be read but not written is loaded, and the log says progress will not be saved. When the folder
// or file cannot be used at all, or another store (another run, another world) has the folder
// open, the store keeps values in memory only and says so in the log.
//
// Main thread only (the writer thread is internal).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class PrefType : uint8_t { Int = 1, Float = 2, String = 3 };
const char* PrefTypeName(PrefType type);  // "int", "float", "string"

using PrefValue = std::variant<int32_t, float, std::string>;  // index + 1 == PrefType

struct PrefEntry {
    std::string key;
    PrefValue value;
    PrefType type() const { return static_cast<PrefType>(value.index() + 1); }
};

class KeyValueStore final {
public:
    static constexpr size_t kMaxKeyBytes = 4096;          // longer keys are refused with a warning
    static constexpr size_t kMaxStringBytes = 1u << 20;   // longer string values are refused too
    static constexpr const char* kDatabaseName = "prefs.db";
    static constexpr const char* kJournalName = "prefs.journal";

    // Opens or creates the store in `directory` (created with its parents when missing).
    explicit KeyValueStore(std::string directory);
    ~KeyValueStore();  // saves everything and checkpoints
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    std::optional<PrefType> TypeOf(std::string_view key) const;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Hands the queued writes to the writer thread; returns at once (the once-per-frame commit).
    void Commit();
    // Commits and waits until the writes are in the database.
    void Save();
    // Saves, then folds the WAL into the database file; can take milliseconds: call it outside
    // gameplay (pause, quit, loading).
    void Checkpoint();

    // Every key with its value, sorted by key (state dumps).
    std::vector<PrefEntry> Entries() const;
    size_t size() const;

    const std::string& directory() const;
    const std::string& databasePath() const;
    bool persistent() const;  // false when values only live in memory (the log says why)

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
