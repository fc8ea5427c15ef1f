// Reading one source file into line records.
#include <cstdio>
#include <functional>
#include <memory>

#include "SourceGathering.h"

namespace {

struct cFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void InsertLine(std::string_view text, const cSharedText& file, int32_t number, SourceLinePosition position)
{
    cSourceLine& line = *gSourceLines.emplace(position);
    line.text = text;
    line.file = file;
    line.line = number;
}

} // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, const std::function<void(size_t)>& beforeKeeping)
{
    std::unique_ptr<std::FILE, cFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (beforeKeeping) beforeKeeping(got);
        bytes.append(buffer, got);
    }
    return std::ferror(file.get()) == 0;
}

void InsertSourceText(std::string_view bytes, const cSharedText& sharedFile, SourceLinePosition position)
{
    // Only the line feed ends a line: a carriage return before it stays part
    // of the text, and the text after the last line feed is one more line,
    // even when it is empty.
    int32_t number = 0;
    size_t start = 0;
    for (size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n', start)) {
        InsertLine(bytes.substr(start, end - start), sharedFile, number++, position);
        start = end + 1;
    }
    InsertLine(bytes.substr(start), sharedFile, number, position);
}

int ReadSourceFile(const std::string& path, SourceLinePosition position)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return -1;
    InsertSourceText(bytes, path, position);
    return 0;
}
