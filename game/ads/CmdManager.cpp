/*
 * Turns a text line from the host into a call on a command object. The first Execute builds the
 * table through Executors(), running the start-up hooks before any command object is made, so
 * their listeners are in place when the first command raises an event. The table then stays for
 * the rest of the run and the same command objects serve every line. Failures derived from
 * std::exception end as log entries, both while building and while executing.
 */
#include "game/ads/CmdManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "engine/core/Log.h"
#include "game/ads/HostCommands.h"

namespace AdEvent {

const std::vector<std::string> CmdManager::Empty;

namespace {

using ExecutorTable = std::map<std::string, std::unique_ptr<ICmdExecutor>, std::less<>>;

template <typename T>
std::unique_ptr<ICmdExecutor> Make() {
    return std::make_unique<T>();
}
template <typename T>
std::unique_ptr<ICmdInit> MakeHook() {
    return std::make_unique<T>();
}

// The commands, each under its class's short name, and the hooks that run before the first one.
// Adding a command is one line here.
const std::pair<const char*, std::unique_ptr<ICmdExecutor> (*)()> CommandClasses[] = {
    {"SetPlatform", &Make<SetPlatform>},
    {"SetOrientation", &Make<SetOrientation>},
    {"EyePanel", &Make<EyePanel>},
    {"Reward", &Make<Reward>},
};
std::unique_ptr<ICmdInit> (*const StartupHooks[])() = {&MakeHook<PlatformChangedEvent>};

ExecutorTable BuildTable() {
    engine::Log("Init CmdManager");
    for (auto make : StartupHooks) {
        try {
            // The hook object is a temporary, gone once Init returns, so whatever Init registers
            // must not refer back to it. A hook must not call Executors() either: the static table
            // is still being initialised, and re-entering that is undefined.
            make()->Init();
        } catch (const std::exception& e) {
            engine::LogError(CmdManager::ExceptionText(e));
        }
    }
    ExecutorTable table;
    for (const auto& [name, make] : CommandClasses) {
        try {
            // emplace would ignore a second entry of the same name without a word; the throw gets
            // it logged, and the first entry stays.
            if (table.count(name)) throw std::invalid_argument(std::string("a command named ") + name + " is already present");
            table.emplace(name, make());
        } catch (const std::exception& e) {
            engine::LogError(CmdManager::ExceptionText(e));
        }
    }
    return table;
}

std::vector<std::string> SplitArguments(std::string_view rest) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t space = rest.find(' ', start);
        // "a  b" gives "a", "" and "b", and an empty rest gives one empty piece. So a command word
        // followed by a trailing space has one argument, not none, and is taken as an attempt to
        // set a value.
        out.emplace_back(rest.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return out;
}

}  // namespace

const ExecutorTable& CmdManager::Executors() {
    static const ExecutorTable table = BuildTable();
    return table;
}

std::string CmdManager::ExceptionText(const std::exception& e) {
    int status = 0;
    // typeid on the reference yields the thrown object's own type, such as std::invalid_argument.
    // The demangled text is allocated with malloc, hence the free; a null result falls back to the
    // raw name.
    const char* mangled = typeid(e).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string kind = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return kind + ": " + e.what();
}

void CmdManager::Execute(const std::string& token) {
    try {
        const ExecutorTable& table = Executors();
        size_t space = token.find(Split);
        // Without a space the position is npos and substr takes the whole token. The table's
        // std::less<> allows the lookup by view without building a string.
        std::string_view word = std::string_view(token).substr(0, space);
        auto it = table.find(word);
        if (it == table.end())
            throw std::out_of_range("the command word \"" + std::string(word) + "\" is not in the command table");
        if (space == std::string::npos) {
            it->second->Execute(Empty);
        } else {
            it->second->Execute(SplitArguments(std::string_view(token).substr(space + 1)));
        }
    } catch (const std::exception& e) {
        engine::LogError("Invalid token : {}\n {}\n   at AdEvent.CmdManager.Execute", token, ExceptionText(e));
    }
}

}  // namespace AdEvent
