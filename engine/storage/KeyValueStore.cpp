#include "engine/storage/KeyValueStore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {

const char* PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int: return "int";
        case PrefType::Float: return "float";
        case PrefType::String: return "string";
    }
    return "unknown";
}

namespace {

namespace fs = std::filesystem;

// Journal records: [u32 payload length][u32 CRC-32 of payload][payload], little-endian. Payload:
// [u8 op | kOpHasSeq][u8 type][u64 sequence number][u32 key length][key bytes][value]; value is 4
// bytes for int and float, or [u32 length][bytes] for strings, and absent for deletes. Every write
// gets the next sequence number, and each commit stores the last one it holds in the database, so a
// replay applies only the records the database does not have yet. Records without kOpHasSeq come
// from older builds (whose databases hold no sequence number) and replay only over such a database.
constexpr uint8_t kOpSet = 1;
constexpr uint8_t kOpDelete = 2;
constexpr uint8_t kOpDeleteAll = 3;
constexpr uint8_t kOpHasSeq = 0x80;
constexpr size_t kRecordHeader = 8;
constexpr size_t kMaxRecordPayload = 24 + KeyValueStore::kMaxKeyBytes + KeyValueStore::kMaxStringBytes;
// The journal never grows past this: a write that would is refused loudly (it then relies on the
// frame's commit). Reaching it takes commits failing for a long time, see kJournalCheckpointBytes.
constexpr size_t kMaxJournalBytes = 64 << 20;
// The journal is emptied once everything in it is in the database and it has grown past this.
constexpr size_t kJournalTruncateBytes = 16 << 10;
// When writes keep coming faster than the writer catches up, the journal is never fully committed;
// past this size the next write first saves synchronously so the journal can be emptied.
constexpr size_t kJournalCheckpointBytes = 4 << 20;
// The writer folds the WAL back (passive checkpoint, off the main thread) past this many pages.
constexpr int kCheckpointPages = 1000;

uint32_t Crc32(const uint8_t* data, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ValueMap = std::unordered_map<std::string, PrefValue, StringHash, std::equal_to<>>;

// Writes queued since the last commit, one per key (the last one wins); `deleteAll` runs first.
struct Batch {
    bool deleteAll = false;
    std::unordered_map<std::string, std::optional<PrefValue>, StringHash, std::equal_to<>> ops;
    uint64_t lastSeq = 0;
    bool empty() const { return !deleteAll && ops.empty(); }

    // Folds a later batch into this one, as if both had been queued as one.
    void Append(Batch&& later) {
        if (later.deleteAll) {
            deleteAll = true;
            ops = std::move(later.ops);
        } else {
            for (auto& [key, value] : later.ops) ops[key] = std::move(value);
        }
        lastSeq = std::max(lastSeq, later.lastSeq);
    }
};

void ApplyOp(Batch& batch, std::string_view key, std::optional<PrefValue> value) {
    auto it = batch.ops.find(key);
    if (it != batch.ops.end()) it->second = std::move(value);
    else batch.ops.emplace(std::string(key), std::move(value));
}

// Finite and within float range: converts to a finite float.
bool IsFiniteFloat(double v) { return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max()); }

bool IsDamageCode(int rc) {
    int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
           primary == SQLITE_ERROR;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Renames `path` to "<path>.damaged-<stamp>[-n]"; returns the new name, or "" when it is not there.
std::string MoveAside(const std::string& path, const std::string& stamp) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    std::string target = path + ".damaged-" + stamp;
    for (int n = 2; fs::exists(target, ec); ++n) target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        fs::remove(path, ec);
        return "(removed: " + ec.message() + ")";
    }
    return target;
}

}  // namespace

struct KeyValueStore::Impl {
    std::string directory;
    std::string dbPath;
    std::string journalPath;
    int lockFd = -1;  // exclusive lock on "<dir>/prefs.lock" for the store's lifetime
    bool readOnly = false;  // the folder cannot be written: values are loaded, writes stay in memory

    // ---- main thread ----
    ValueMap values;
    Batch pending;
    std::vector<uint8_t> record;  // scratch for journal records
    bool journalWarned = false;

    // ---- database (used at open and close by the main thread, in between by the writer) ----
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* storeSeq = nullptr;
    int walPages = 0;  // writer thread
    Batch retry;       // writer thread: writes of failed commits, tried again with the next one
    bool commitWarned = false;

    // ---- shared with the writer, under `mutex` ----
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Batch> submitted;
    uint64_t seq = 0;           // last write made (journaled or not)
    uint64_t committedSeq = 0;  // last write the writer has finished with (committed or failed)
    uint64_t durableSeq = 0;    // last write in the database
    int journalFd = -1;
    size_t journalBytes = 0;
    size_t nextCheckpointBytes = kJournalCheckpointBytes;  // main thread
    // A journal write failed: later writes are not journaled until the database holds every write
    // made so far, so the journal never skips a write that the database lacks.
    bool journalSuspended = false;
    bool stop = false;
    std::thread writer;

    explicit Impl(std::string dir) : directory(std::move(dir)) {
        if (directory.empty()) directory = ".";
        dbPath = directory + "/" + kDatabaseName;
        journalPath = directory + "/" + kJournalName;
    }

    // ---- opening ----

    enum class OpenStatus { Ok, Damaged, Failed };

    static int CheckCallback(void* out, int columns, char** values, char**) {
        auto* rows = static_cast<std::vector<std::string>*>(out);
        if (columns > 0) rows->push_back(values[0] ? values[0] : "");
        return 0;
    }

    OpenStatus TryOpen(std::string& error, bool immutable = false) {
        // A folder that cannot be written cannot take the WAL index either; "immutable" then reads
        // the file as it is.
        std::string uri = "file:" + dbPath + (immutable ? "?immutable=1" : "");
        int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        int rc = sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI, nullptr);
        auto fail = [&](int code) {
            error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
            return IsDamageCode(code) ? OpenStatus::Damaged : OpenStatus::Failed;
        };
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        // Automatic checkpoints would stall whichever commit trips them; we checkpoint ourselves.
        sqlite3_wal_autocheckpoint(db, 0);

        std::vector<std::string> rows;
        rc = sqlite3_exec(db, "PRAGMA quick_check", CheckCallback, &rows, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        if (rows.empty() || rows[0] != "ok") {
            error = "integrity check failed: " + (rows.empty() ? std::string("no answer") : rows[0]);
            return OpenStatus::Damaged;
        }
        if (!readOnly) {
            rows.clear();
            rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", CheckCallback, &rows, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
            if (rows.empty() || rows[0] != "wal") {
                error = "could not switch to WAL mode";
                return OpenStatus::Failed;
            }
            // Per connection, not stored in the file. NORMAL in WAL mode keeps every commit across a
            // crash of the process (the journal covers the time before a commit).
            rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
            rc = sqlite3_exec(db,
                              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                              "value) WITHOUT ROWID;"
                              "CREATE TABLE IF NOT EXISTS prefs_meta(key TEXT PRIMARY KEY NOT NULL, "
                              "value INTEGER NOT NULL) WITHOUT ROWID",
                              nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
        }

        sqlite3_stmt* select = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT value FROM prefs_meta WHERE key = 'journal_seq'", -1, &select, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(select);
            if (rc == SQLITE_ROW) {
                int64_t v = sqlite3_column_int64(select, 0);
                durableSeq = v > 0 ? static_cast<uint64_t>(v) : 0;
            }
            sqlite3_finalize(select);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
        } else if (!readOnly) {
            return fail(rc);
        }  // else a database of an older build, opened read-only: no sequence number yet
        seq = committedSeq = durableSeq;

        select = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) LoadRow(select);
        sqlite3_finalize(select);
        if (rc != SQLITE_DONE) {
            values.clear();
            return fail(rc);
        }
        if (readOnly) return OpenStatus::Ok;

        if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1, &upsert,
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &erase, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "DELETE FROM prefs", -1, &eraseAll, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs_meta(key, value) VALUES('journal_seq', ?1)", -1,
                               &storeSeq, nullptr) != SQLITE_OK)
            return fail(sqlite3_errcode(db));
        return OpenStatus::Ok;
    }

    void LoadRow(sqlite3_stmt* s) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        int64_t type = sqlite3_column_int64(s, 1);
        int storage = sqlite3_column_type(s, 2);
        bool ok = false;
        if (type == int64_t(PrefType::Int) && storage == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(s, 2);
            if (v >= INT32_MIN && v <= INT32_MAX) {
                values[key] = static_cast<int32_t>(v);
                ok = true;
            }
        } else if (type == int64_t(PrefType::Float) && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // A value outside float range (or NaN, which SQLite keeps as NULL and lands below) would
            // reach the game as inf or NaN: positions that never settle, counts that never compare.
            double v = sqlite3_column_double(s, 2);
            if (IsFiniteFloat(v)) {
                values[key] = static_cast<float>(v);
                ok = true;
            }
        } else if (type == int64_t(PrefType::String) && storage == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            values[key] = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
            ok = true;
        }
        if (!ok)
            LogWarning("saved preferences '{}': key '{}' holds an unreadable or non-finite value; it reads as absent",
                       dbPath, key);
    }

    void CloseDatabase() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(eraseAll);
        sqlite3_finalize(storeSeq);
        upsert = erase = eraseAll = storeSeq = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    void Open() {
        std::error_code ec;
        fs::create_directories(directory, ec);
        if (ec) {
            LogError("saved preferences: cannot create the folder '{}' ({}); values are kept in memory only", directory,
                     ec.message());
            return;
        }
        // One store per folder: a second one (another run of the game, another world in the same
        // process) would empty the journal under the first and lose its uncommitted writes.
        std::string lockPath = directory + "/prefs.lock";
        if (::access(directory.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) {
            OpenReadOnly(std::strerror(errno));
            return;
        }
        lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd < 0) {
            LogError("saved preferences: cannot open the lock file '{}' ({}); values are kept in memory only", lockPath,
                     std::strerror(errno));
            return;
        }
        if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            LogError("saved preferences in '{}' are in use by another store; values are kept in memory only", directory);
            ::close(lockFd);
            lockFd = -1;
            return;
        }
        // The WAL index is rebuilt from the WAL when missing. One left read-only (by a run in a
        // read-only folder, or a copy) would make every commit fail even now the folder is writable.
        std::string shm = dbPath + "-shm";
        if (::access(shm.c_str(), F_OK) == 0 && ::access(shm.c_str(), W_OK) != 0) fs::remove(shm, ec);
        std::string error;
        OpenStatus status = TryOpen(error);
        if (status == OpenStatus::Damaged) {
            CloseDatabase();
            values.clear();
            std::string stamp = UtcStamp();
            std::string moved = MoveAside(dbPath, stamp);
            MoveAside(dbPath + "-wal", stamp);
            std::filesystem::remove(dbPath + "-shm", ec);
            // Recent writes in the journal belong to the damaged state; replaying them alone would
            // mix a few new values into defaults.
            MoveAside(journalPath, stamp);
            LogWarning("saved preferences '{}' are damaged ({}); moved to '{}', starting from defaults", dbPath, error,
                       moved);
            status = TryOpen(error);
        }
        if (status != OpenStatus::Ok) {
            LogError("saved preferences '{}' cannot be opened ({}); values are kept in memory only", dbPath, error);
            CloseDatabase();
            return;
        }
        bool replayed = ReplayJournal();
        // Fold the WAL into the file now, before gameplay starts.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        // Emptied once its records are in the database; otherwise it is kept and appended to (the
        // sequence numbers keep a later replay right).
        int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (replayed ? O_TRUNC : 0);
        journalFd = ::open(journalPath.c_str(), flags, 0644);
        if (journalFd < 0) {
            LogWarning("saved preferences: cannot open the journal '{}' ({}); writes are saved at the end of each frame",
                       journalPath, std::strerror(errno));
        } else {
            struct stat st {};
            if (fstat(journalFd, &st) == 0) journalBytes = static_cast<size_t>(st.st_size);
        }
        sqlite3_wal_hook(db, &Impl::WalHook, this);
        writer = std::thread([this] { WriterLoop(); });
    }

    // The saves can be read but not written (a read-only folder or file system): the player sees
    // their progress, and the log says it will not be saved.
    void OpenReadOnly(const std::string& why) {
        readOnly = true;
        std::string error;
        OpenStatus status = OpenStatus::Ok;
        if (::access(dbPath.c_str(), F_OK) == 0) {
            status = TryOpen(error);
            if (status != OpenStatus::Ok) {  // no WAL index can be made here: read the file as it is
                CloseDatabase();
                values.clear();
                status = TryOpen(error, true);
            }
        }
        if (status == OpenStatus::Ok) ReplayJournal();
        else values.clear();
        CloseDatabase();
        LogError("saved preferences in '{}' cannot be written ({}); {}, progress will not be saved", directory, why,
                 status == OpenStatus::Ok ? "the saved values are loaded" : "the saved values cannot be read (" + error + ")");
    }

    // Applies the journal's records newer than the database on top of the loaded values and commits
    // them. Returns false when they could not be committed (the journal must then be kept).
    bool ReplayJournal() {
        int fd = ::open(journalPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return true;
        struct stat st {};
        std::vector<uint8_t> data;
        bool tooLong = false;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            tooLong = static_cast<uint64_t>(st.st_size) > kMaxJournalBytes;
            data.resize(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), kMaxJournalBytes)));
            size_t got = 0;
            while (got < data.size()) {
                ssize_t n = ::read(fd, data.data() + got, data.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            data.resize(got);
        }
        ::close(fd);

        Batch batch;
        size_t offset = 0;
        size_t badAt = SIZE_MAX;
        while (offset < data.size()) {
            RecordStatus status = ReadRecord(data, offset, batch);
            if (status == RecordStatus::Torn && !tooLong) break;  // the last write was cut by a kill
            if (status != RecordStatus::Ok) {
                badAt = offset;
                break;
            }
        }
        // The good records go into the database before a damaged file is moved aside, so a crash in
        // between loses nothing.
        seq = std::max({seq, durableSeq, batch.lastSeq});  // new writes number on from the journal's
        if (readOnly) return true;
        if (!batch.empty()) {
            std::deque<Batch> work;
            work.push_back(std::move(batch));
            if (!WriteBatches(work)) return false;
            durableSeq = committedSeq = seq;
        }
        if (badAt != SIZE_MAX) {
            std::string moved = MoveAside(journalPath, UtcStamp());
            LogWarning("saved preferences: the journal '{}' is damaged at byte {}; the writes before it are kept, "
                       "the file was moved to '{}'",
                       journalPath, badAt, moved);
        }
        return true;
    }

    enum class RecordStatus { Ok, Torn, Damaged };

    // Parses one record at `offset` into `batch` and `values` unless the database already has it.
    // Torn: the file ends inside the record, as a kill in the middle of its write leaves it.
    RecordStatus ReadRecord(const std::vector<uint8_t>& data, size_t& offset, Batch& batch) {
        if (data.size() - offset < kRecordHeader) return RecordStatus::Torn;
        uint32_t len = GetU32(&data[offset]);
        uint32_t crc = GetU32(&data[offset + 4]);
        if (len < 2 || len > kMaxRecordPayload) return RecordStatus::Damaged;
        if (len > data.size() - offset - kRecordHeader) return RecordStatus::Torn;
        const uint8_t* p = &data[offset + kRecordHeader];
        if (Crc32(p, len) != crc) return RecordStatus::Damaged;
        if (!ApplyRecord(p, p + len, batch)) return RecordStatus::Damaged;
        offset += kRecordHeader + len;
        return RecordStatus::Ok;
    }

    bool ApplyRecord(const uint8_t* p, const uint8_t* end, Batch& batch) {
        uint8_t op = p[0];
        uint8_t type = p[1];
        p += 2;
        uint64_t recordSeq = 0;
        if (op & kOpHasSeq) {
            op = static_cast<uint8_t>(op & ~kOpHasSeq);
            if (end - p < 8) return false;
            recordSeq = uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32;
            p += 8;
            if (recordSeq == 0 || recordSeq <= batch.lastSeq) return false;  // numbers only grow
        }
        // Already in the database: the journal outlived a commit (a failed write, a kill before it
        // was emptied). Checked after parsing so a malformed stale record still counts as damage.
        bool stale = recordSeq != 0 ? recordSeq <= durableSeq : durableSeq != 0;
        if (op == kOpDeleteAll) {
            if (p != end) return false;
            if (!stale) {
                values.clear();
                batch.ops.clear();
                batch.deleteAll = true;
            }
        } else {
            if (end - p < 4) return false;
            uint32_t keyLen = GetU32(p);
            p += 4;
            if (keyLen > KeyValueStore::kMaxKeyBytes || keyLen > size_t(end - p)) return false;
            std::string key(reinterpret_cast<const char*>(p), keyLen);
            p += keyLen;
            if (op == kOpDelete) {
                if (p != end) return false;
                if (!stale) {
                    values.erase(key);
                    ApplyOp(batch, key, std::nullopt);
                }
            } else if (op == kOpSet) {
                PrefValue value;
                if (type == uint8_t(PrefType::Int) || type == uint8_t(PrefType::Float)) {
                    if (end - p != 4) return false;
                    uint32_t bits = GetU32(p);
                    if (type == uint8_t(PrefType::Int)) value = static_cast<int32_t>(bits);
                    else {
                        float f;
                        std::memcpy(&f, &bits, 4);
                        if (!std::isfinite(f)) {
                            // Well-formed, but read as absent like a non-finite value in the database.
                            LogWarning("saved preferences: key '{}' in the journal '{}' holds a non-finite value; "
                                       "it reads as absent",
                                       key, journalPath);
                            if (!stale) {
                                values.erase(key);
                                ApplyOp(batch, key, std::nullopt);
                            }
                            if (recordSeq != 0) batch.lastSeq = recordSeq;
                            return true;
                        }
                        value = f;
                    }
                } else if (type == uint8_t(PrefType::String)) {
                    if (end - p < 4) return false;
                    uint32_t n = GetU32(p);
                    p += 4;
                    if (n != size_t(end - p)) return false;
                    value = std::string(reinterpret_cast<const char*>(p), n);
                } else {
                    return false;
                }
                if (!stale) {
                    values[key] = value;
                    ApplyOp(batch, key, std::move(value));
                }
            } else {
                return false;
            }
        }
        if (recordSeq != 0) batch.lastSeq = recordSeq;
        return true;
    }

    // ---- writing ----

    void Journal(uint8_t op, std::string_view key, const PrefValue* value) {
        bool checkpoint;
        {
            std::lock_guard lock(mutex);
            checkpoint = journalFd >= 0 && journalBytes >= nextCheckpointBytes;
        }
        if (checkpoint) CheckpointJournal();
        uint64_t recordSeq = seq + 1;  // `seq` only changes on this thread
        record.clear();
        record.resize(kRecordHeader);
        record.push_back(op | kOpHasSeq);
        record.push_back(value ? static_cast<uint8_t>(value->index() + 1) : 0);
        PutU32(record, static_cast<uint32_t>(recordSeq));
        PutU32(record, static_cast<uint32_t>(recordSeq >> 32));
        if (op != kOpDeleteAll) {
            PutU32(record, static_cast<uint32_t>(key.size()));
            record.insert(record.end(), key.begin(), key.end());
        }
        if (value) {
            if (auto* i = std::get_if<int32_t>(value)) PutU32(record, static_cast<uint32_t>(*i));
            else if (auto* f = std::get_if<float>(value)) {
                uint32_t bits;
                std::memcpy(&bits, f, 4);
                PutU32(record, bits);
            } else {
                const std::string& s = std::get<std::string>(*value);
                PutU32(record, static_cast<uint32_t>(s.size()));
                record.insert(record.end(), s.begin(), s.end());
            }
        }
        uint32_t len = static_cast<uint32_t>(record.size() - kRecordHeader);
        uint32_t crc = Crc32(record.data() + kRecordHeader, len);
        for (int i = 0; i < 4; ++i) {
            record[size_t(i)] = static_cast<uint8_t>(len >> (8 * i));
            record[size_t(4 + i)] = static_cast<uint8_t>(crc >> (8 * i));
        }

        std::lock_guard lock(mutex);
        seq = recordSeq;
        pending.lastSeq = seq;
        if (journalFd < 0) return;
        if (journalSuspended) {
            if (durableSeq + 1 < recordSeq) return;  // some earlier write is neither journaled nor committed
            journalSuspended = false;
            Log("saved preferences: the journal '{}' is written again", journalPath);
        }
        if (journalBytes + record.size() > kMaxJournalBytes) {
            SuspendJournal("it would grow past " + std::to_string(kMaxJournalBytes >> 20) + " MiB while the database "
                           "cannot be written");
            return;
        }
        // One write() per record: once it returns, the record is in the kernel and survives the
        // process. O_APPEND keeps appends right after the writer thread empties the file. A short
        // write (a full disk) is cut off again so the file ends on a whole record, and tried once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (WriteAll(journalFd, record.data(), record.size())) {
                journalBytes += record.size();
                return;
            }
            int err = errno;
            if (::ftruncate(journalFd, static_cast<off_t>(journalBytes)) != 0) {
                // The file may end in part of a record; the next run drops that as a torn tail.
                ::close(journalFd);
                journalFd = -1;
            }
            errno = err;
            if (journalFd < 0) break;
        }
        SuspendJournal(std::strerror(errno));
    }

    static bool WriteAll(int fd, const uint8_t* data, size_t size) {
        size_t written = 0;
        while (written < size) {
            ssize_t n = ::write(fd, data + written, size - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = ENOSPC;
                return false;
            }
            written += static_cast<size_t>(n);
        }
        return true;
    }

    // Under `mutex`. Writes go on with the frame's commits; the journal resumes once the database
    // has caught up.
    void SuspendJournal(const std::string& why) {
        journalSuspended = true;
        LogError("saved preferences: cannot write the journal '{}' ({}); writes are saved at the end of each frame "
                 "until it can be written again",
                 journalPath, why);
    }

    // Saves synchronously so a journal that never got fully committed can be emptied (main thread).
    void CheckpointJournal() {
        Save();
        std::lock_guard lock(mutex);
        if (durableSeq == seq && journalFd >= 0 && ::ftruncate(journalFd, 0) == 0) journalBytes = 0;
        nextCheckpointBytes = journalBytes + kJournalCheckpointBytes;
    }

    bool Step(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }

    // One transaction for all the batches. Runs on the writer thread (or at open).
    bool WriteBatches(std::deque<Batch>& work) {
        bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        uint64_t lastSeq = 0;
        for (Batch& b : work) {
            lastSeq = std::max(lastSeq, b.lastSeq);
            if (!ok) break;
            if (b.deleteAll) ok = Step(eraseAll);
            for (auto& [key, value] : b.ops) {
                if (!ok) break;
                if (!value) {
                    sqlite3_bind_text(erase, 1, key.data(), int(key.size()), SQLITE_STATIC);
                    ok = Step(erase);
                    continue;
                }
                sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
                sqlite3_bind_int(upsert, 2, int(value->index() + 1));
                if (auto* i = std::get_if<int32_t>(&*value)) sqlite3_bind_int(upsert, 3, *i);
                else if (auto* f = std::get_if<float>(&*value)) sqlite3_bind_double(upsert, 3, *f);
                else {
                    const std::string& s = std::get<std::string>(*value);
                    sqlite3_bind_text(upsert, 3, s.data(), int(s.size()), SQLITE_STATIC);
                }
                ok = Step(upsert);
            }
        }
        if (ok && lastSeq != 0) {
            sqlite3_bind_int64(storeSeq, 1, static_cast<sqlite3_int64>(lastSeq));
            ok = Step(storeSeq);
        }
        if (ok) ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            if (!commitWarned)
                LogError("saved preferences '{}': could not commit ({}); the writes are kept and tried again with the "
                         "next commit",
                         dbPath, sqlite3_errmsg(db));
            commitWarned = true;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else if (commitWarned) {
            commitWarned = false;
            Log("saved preferences '{}': commits work again", dbPath);
        }
        return ok;
    }

    static int WalHook(void* self, sqlite3*, const char*, int pages) {
        static_cast<Impl*>(self)->walPages = pages;
        return SQLITE_OK;
    }

    void WriterLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || !submitted.empty(); });
            if (submitted.empty()) break;  // stopping with nothing left
            std::deque<Batch> work;
            work.swap(submitted);
            uint64_t last = work.back().lastSeq;
            lock.unlock();
            // A failed commit's writes go first: the database only ever takes every write up to a
            // sequence number, never a later one without the earlier.
            if (!retry.empty()) work.push_front(std::move(retry));
            retry = Batch{};
            bool ok = WriteBatches(work);
            if (!ok)
                for (Batch& b : work) retry.Append(std::move(b));
            work.clear();
            if (ok && walPages > kCheckpointPages) {
                // Off the main thread; PASSIVE never waits for readers.
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                walPages = 0;
            }
            lock.lock();
            committedSeq = last;
            if (ok) durableSeq = last;
            if (seq == durableSeq && journalFd >= 0 && journalBytes > kJournalTruncateBytes) {
                if (::ftruncate(journalFd, 0) == 0) journalBytes = 0;
            }
            done.notify_all();
        }
    }

    void Commit() {
        if (pending.empty()) return;
        if (!writer.joinable()) {
            pending = Batch{};
            return;
        }
        {
            std::lock_guard lock(mutex);
            submitted.push_back(std::move(pending));
        }
        pending = Batch{};
        wake.notify_one();
    }

    void Save() {
        Commit();
        if (!writer.joinable()) return;
        std::unique_lock lock(mutex);
        uint64_t target = seq;
        done.wait(lock, [&] { return committedSeq >= target; });
    }

    void Close() {
        Save();
        if (writer.joinable()) {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            wake.notify_one();
            writer.join();
        }
        if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (journalFd >= 0) {
            if (seq == durableSeq) (void)::ftruncate(journalFd, 0);
            ::close(journalFd);
            journalFd = -1;
        } else if (db && seq == durableSeq) {
            // The journal could not be written to; it may still hold records the database now has.
            (void)::truncate(journalPath.c_str(), 0);
        }
        CloseDatabase();
        if (lockFd >= 0) ::close(lockFd);
        lockFd = -1;
    }

    bool ValidKey(std::string_view key) const {
        if (key.size() <= kMaxKeyBytes) return true;
        LogWarning("saved preferences: a key of {} bytes is refused (at most {}): '{}…'", key.size(), kMaxKeyBytes,
                   key.substr(0, 40));
        return false;
    }

    void Set(std::string_view key, PrefValue value) {
        if (!ValidKey(key)) return;
        Journal(kOpSet, key, &value);
        auto it = values.find(key);
        if (it != values.end()) it->second = value;
        else values.emplace(std::string(key), value);
        ApplyOp(pending, key, std::move(value));
    }

    const PrefValue* Find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
};

KeyValueStore::KeyValueStore(std::string directory) : impl_(std::make_unique<Impl>(std::move(directory))) {
    impl_->Open();
}

KeyValueStore::~KeyValueStore() { impl_->Close(); }

int32_t KeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const PrefValue* v = impl_->Find(key);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    const PrefValue* v = impl_->Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const PrefValue* v = impl_->Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const { return impl_->Find(key) != nullptr; }

std::optional<PrefType> KeyValueStore::TypeOf(std::string_view key) const {
    const PrefValue* v = impl_->Find(key);
    if (!v) return std::nullopt;
    return static_cast<PrefType>(v->index() + 1);
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) { impl_->Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    if (value.size() > kMaxStringBytes) {
        LogWarning("saved preferences: the value of '{}' ({} bytes) is refused (at most {})", key.substr(0, 40),
                   value.size(), kMaxStringBytes);
        return;
    }
    impl_->Set(key, std::string(value));
}

void KeyValueStore::DeleteKey(std::string_view key) {
    if (!impl_->ValidKey(key) || !impl_->Find(key)) return;
    impl_->Journal(kOpDelete, key, nullptr);
    impl_->values.erase(impl_->values.find(key));
    ApplyOp(impl_->pending, key, std::nullopt);
}

void KeyValueStore::DeleteAll() {
    impl_->Journal(kOpDeleteAll, {}, nullptr);
    impl_->values.clear();
    impl_->pending.ops.clear();
    impl_->pending.deleteAll = true;
}

void KeyValueStore::Commit() { impl_->Commit(); }
void KeyValueStore::Save() { impl_->Save(); }

void KeyValueStore::Checkpoint() {
    impl_->Save();
    if (impl_->db) sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

std::vector<PrefEntry> KeyValueStore::Entries() const {
    std::vector<PrefEntry> out;
    out.reserve(impl_->values.size());
    for (auto& [k, v] : impl_->values) out.push_back({k, v});
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

size_t KeyValueStore::size() const { return impl_->values.size(); }
const std::string& KeyValueStore::directory() const { return impl_->directory; }
const std::string& KeyValueStore::databasePath() const { return impl_->dbPath; }
bool KeyValueStore::persistent() const { return impl_->db != nullptr; }

}  // namespace engine
