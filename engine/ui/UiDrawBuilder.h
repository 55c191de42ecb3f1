// engine/ui/UiDrawBuilder.h — fills a UiDrawList in place, reusing last frame's items (and the
// capacity of their strings), so building an unchanged HUD does not allocate.
#pragma once

#include <cstddef>

#include "engine/draw/UiDrawList.h"

namespace engine {

class UiDrawBuilder final {
public:
    explicit UiDrawBuilder(UiDrawList& list) : items_(list.items) {}
    explicit UiDrawBuilder(std::vector<UiDrawItem>& items) : items_(items) {}
    // The next item, with every field to be set by the caller.
    UiQuad& AddQuad() { return Next(UiDrawItem::Kind::Quad).quad; }
    UiText& AddText() { return Next(UiDrawItem::Kind::Text).text; }
    // Drops the items left over from a longer list.
    void Finish() { items_.resize(count_); }
    size_t count() const { return count_; }

private:
    UiDrawItem& Next(UiDrawItem::Kind kind) {
        if (count_ == items_.size()) items_.emplace_back();
        UiDrawItem& item = items_[count_++];
        if (item.kind != kind && kind == UiDrawItem::Kind::Text) item.quad.texture.reset();
        item.kind = kind;
        return item;
    }
    std::vector<UiDrawItem>& items_;
    size_t count_ = 0;
};

}  // namespace engine
