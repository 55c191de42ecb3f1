/*
 * Hooks the label's dirty-vertices callback and rewrites its string in place there; the callback
 * is registered under this component and dropped in OnDestroy.
 */
#include "game/ui/NonBreakingSpaceText.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

using namespace engine;

bool NonBreakingSpaceText::ReplaceSpaces(std::string& text) {
    if (text.find(' ') == std::string::npos) return false;
    std::string out;
    // Each replaced space grows from one byte to two, so the extra quarter covers text in which up
    // to one byte in four is a space.
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        if (c == ' ') out.append(no_breaking_space);
        else out.push_back(c);
    }
    text = std::move(out);
    return true;
}

void NonBreakingSpaceText::Start() {
    mytext = GetComponent<Text>();
    if (mytext) mytext->RegisterDirtyVerticesCallback([this] { OnTextChanged(); }, this);
}

void NonBreakingSpaceText::OnTextChanged() {
    if (mytext) ReplaceSpaces(mytext->text);
}

void NonBreakingSpaceText::OnDestroy() {
    if (mytext) mytext->UnregisterDirtyVerticesCallbacksOf(this);
}

FOAM_REFLECT(NonBreakingSpaceText, mytext)
