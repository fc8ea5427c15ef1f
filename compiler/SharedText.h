// cSharedText - an immutable text shared by reference count.
//
// Every line of one file carries the same file name, and every line that one
// macro call emits the same call trail: sharing the text makes copying a line
// record copy a pointer instead of the characters.
#ifndef OLVEN_COMPILER_SHAREDTEXT_H
#define OLVEN_COMPILER_SHAREDTEXT_H

#include <memory>
#include <ostream>
#include <string>

class cSharedText {
public:
    cSharedText() = default;
    cSharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    cSharedText(const char* text) : cSharedText(std::string(text)) {}

    const std::string& str() const
    {
        static const std::string empty;
        return text_ ? *text_ : empty;
    }
    operator const std::string&() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return str().empty(); }

    // Two copies of one shared text have the same identity; equal texts made
    // apart do not.
    bool SameAs(const cSharedText& other) const { return text_ == other.text_; }

private:
    std::shared_ptr<const std::string> text_;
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
