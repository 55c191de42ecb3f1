/*
 * Reads a JSON document of records into storage supplied by the caller. ReadRecordDocument hands
 * each value to the reflection reader, and a RecordReadContext gathers the errors, so one bad
 * record does not hide those after it. The result is a success flag plus one combined error text.
 */
#include "engine/io/RecordFile.h"

#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/io/SceneReader.h"

namespace engine::io {

namespace {

// Limits the text only; later errors are still counted. With 53 errors, 50 are listed and the last
// line reports 3 more.
constexpr size_t kMaxReportedErrors = 50;

// Collects the errors of one data file; records have no objects to refer to.
class RecordReadContext final : public ReadContext {
public:
    RecordReadContext(std::string file, World* world) : file_(std::move(file)), world_(world) {}

    void Error(const std::string& message) override {
        ++count_;
        if (errors_.size() < kMaxReportedErrors) errors_.push_back(file_ + ": " + path + ": " + message);
    }
    // Reports at once and drops the callback, so it is never run.
    void DeferReference(const std::string& ref, std::function<bool(Object*)>) override {
        Error("a data file cannot refer to scene objects (" + ref + ")");
    }
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& assetPath) override {
        if (!world_) {
            Error("assets need a world to load from (" + assetPath + ")");
            return nullptr;
        }
        std::string why;
        auto asset = world_->resources().LoadUntyped(type, assetPath, &why);
        if (!asset) Error(why.empty() ? "cannot load " + assetPath : why);
        return asset;
    }
    World* world() override { return world_; }

    bool failed() const { return count_ > 0; }
    size_t count() const { return count_; }
    std::string Text() const {
        std::string out;
        for (const std::string& e : errors_) out += (out.empty() ? "" : "\n") + e;
        if (count_ > errors_.size()) out += "\n... and " + std::to_string(count_ - errors_.size()) + " more errors";
        return out;
    }

private:
    std::string file_;
    // May be null; records then still load, but each asset they request becomes an error.
    World* world_;
    std::vector<std::string> errors_;
    size_t count_ = 0;
};

}  // namespace

// Calls append once per value, before reading it, so a failed read still leaves its record behind.
// On false the caller has to deal with those partly filled records; on true, error is left
// untouched.
bool ReadRecordDocument(const TypeInfo& info, const Json& document, const std::string& file, World* world,
                        const std::function<void*()>& append, std::string& error) {
    RecordReadContext ctx(file, world);
    auto readOne = [&](const Json& value, const std::string& at) {
        ctx.path = at;
        size_t before = ctx.count();
        // The general message is added only when the reader failed without reporting anything
        // itself, which the unchanged count shows.
        if (!detail::ReadRecord(info, append(), value, ctx) && ctx.count() == before)
            ctx.Error("invalid " + info.name + " record");
    };
    if (document.is_array()) {
        for (size_t i = 0; i < document.size(); ++i) readOne(document[i], "/" + std::to_string(i));
    } else if (document.is_object()) {
        for (auto it = document.begin(); it != document.end(); ++it) readOne(*it, "/" + EscapePointer(it.key()));
    } else {
        ctx.path = "";
        ctx.Error("expected an array of " + info.name + " records or an object of named records");
    }
    if (!ctx.failed()) return true;
    error = ctx.Text();
    return false;
}

}  // namespace engine::io
