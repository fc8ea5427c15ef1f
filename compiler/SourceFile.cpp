// Reading one source file into line records.
#include <cstdio>
#include <memory>

#include "SourceGathering.h"

namespace {

struct cFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file as bytes; false when it cannot be opened or read (a folder
// opens on Linux but cannot be read, and must fail like a missing file).
bool ReadAllBytes(const std::string& path, std::string& bytes)
{
    std::unique_ptr<std::FILE, cFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
    return std::ferror(file.get()) == 0;
}

void InsertLine(std::string_view text, const cSharedText& file, int32_t number, SourceLinePosition position)
{
    cSourceLine& line = *gSourceLines.emplace(position);
    line.text = text;
    line.file = file;
    line.line = number;
}

} // namespace

void InsertSourceText(std::string_view bytes, const std::string& file, SourceLinePosition position)
{
    const cSharedText sharedFile(file);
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
    if (!ReadAllBytes(path, bytes)) return -1;
    InsertSourceText(bytes, path, position);
    return 0;
}
