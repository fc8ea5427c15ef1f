#include "DefineList.h"

void cDefineList::push_back(const cDefine& define)
{
    const int position = defines_.size();
    defines_.push_back(define);
    following_.push_back(npos);
    reached_.push_back(position);
    awaitingNext_.push_back(npos);

    // Every define whose value is this name, and that nothing continued
    // yet, is continued by this one.
    auto awaited = awaiting_.find(define.name);
    if (awaited != awaiting_.end()) {
        for (int at = awaited->second.first; at != npos; at = awaitingNext_[static_cast<size_t>(at)])
            following_[static_cast<size_t>(at)] = position;
        awaiting_.erase(awaited);
    }

    // Keyed by the value as this list holds it: the shared text stays where
    // it is however the list grows.
    const std::string_view value = defines_[position].value.str();
    auto [entry, added] = awaiting_.try_emplace(value, cAwaiting{position, position});
    if (!added) {
        awaitingNext_[static_cast<size_t>(entry->second.last)] = position;
        entry->second.last = position;
    }
}

const cDefine* cDefineList::Resolve(const std::string& word) const
{
    const int start = defines_.first(word);
    if (start == npos) return nullptr;

    // Jump along what is known, and past each end whatever was appended
    // since it was reached.
    auto step = [this](int at) {
        const size_t slot = static_cast<size_t>(at);
        return reached_[slot] != at ? reached_[slot] : following_[slot];
    };
    int end = start;
    for (int next = step(end); next != npos; next = step(end)) end = next;
    for (int at = start; at != end;) {
        const int next = step(at);
        reached_[static_cast<size_t>(at)] = end;
        at = next;
    }
    return &defines_[end];
}
