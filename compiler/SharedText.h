// cSharedText - an immutable text shared by reference count.
//
// Every line of one file carries the same file name, and every line that one
// macro call emits the same call trail: sharing the text makes copying a line
// record copy a pointer instead of the characters.
#ifndef OLVEN_COMPILER_SHAREDTEXT_H
#define OLVEN_COMPILER_SHAREDTEXT_H

#include <utility>
#include <ostream>
#include <string>

class cSharedText {
public:
    cSharedText() = default;
    cSharedText(std::string text) : body_(new cBody{1, std::move(text)}) {}
    cSharedText(const char* text) : cSharedText(std::string(text)) {}
    cSharedText(const cSharedText& other) noexcept : body_(other.body_)
    {
        if (body_) ++body_->references;
    }
    cSharedText(cSharedText&& other) noexcept : body_(other.body_) { other.body_ = nullptr; }
    cSharedText& operator=(cSharedText other) noexcept
    {
        std::swap(body_, other.body_);
        return *this;
    }
    ~cSharedText()
    {
        if (body_ && --body_->references == 0) delete body_;
    }

    const std::string& str() const
    {
        static const std::string empty;
        return body_ ? body_->text : empty;
    }
    operator const std::string&() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return str().empty(); }

    // Two copies of one shared text have the same identity; equal texts made
    // apart do not.
    bool SameAs(const cSharedText& other) const { return body_ == other.body_; }
    const void* Identity() const { return body_; }

    // For records that pack a reference into raw bytes: the identity with
    // one more reference counted on it, which DropReference gives back. The
    // text stays alive and unchanged while a reference is held. Only for a
    // text that is not empty.
    const void* AddReference() const
    {
        ++body_->references;
        return body_;
    }
    static void AddReference(const void* identity) { ++Body(identity)->references; }
    static void DropReference(const void* identity)
    {
        cBody* body = Body(identity);
        if (--body->references == 0) delete body;
    }
    static const std::string& TextOf(const void* identity) { return static_cast<const cBody*>(identity)->text; }

private:
    // One pointer in every line record rather than the two of a shared_ptr.
    struct cBody {
        size_t references;
        std::string text;
    };
    static cBody* Body(const void* identity) { return static_cast<cBody*>(const_cast<void*>(identity)); }

    cBody* body_ = nullptr;
};

inline bool operator==(const cSharedText& a, const cSharedText& b) { return a.str() == b.str(); }
inline bool operator==(const cSharedText& a, const std::string& b) { return a.str() == b; }
inline bool operator==(const std::string& a, const cSharedText& b) { return a == b.str(); }
inline bool operator==(const cSharedText& a, const char* b) { return a.str() == b; }
inline bool operator!=(const cSharedText& a, const cSharedText& b) { return !(a == b); }
inline bool operator!=(const cSharedText& a, const std::string& b) { return !(a == b); }
inline bool operator!=(const cSharedText& a, const char* b) { return !(a == b); }
inline std::ostream& operator<<(std::ostream& out, const cSharedText& text) { return out << text.str(); }

#endif
