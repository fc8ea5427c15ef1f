// Captures what the process writes to its standard error stream, where
// the toolkit's complaints go.
#ifndef OLVEN_TESTS_SIMULATOR_GUI_STDERRCAPTURE_H
#define OLVEN_TESTS_SIMULATOR_GUI_STDERRCAPTURE_H

#include <cstdio>
#include <string>
#include <unistd.h>

// Everything written to the standard error stream (file descriptor 2, where
// the toolkit's log goes) while it lives.
class cStderrCapture {
public:
    cStderrCapture() : file(std::tmpfile())
    {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        dup2(fileno(file), STDERR_FILENO);
    }
    cStderrCapture(const cStderrCapture&) = delete;
    cStderrCapture& operator=(const cStderrCapture&) = delete;
    ~cStderrCapture()
    {
        Finish();
        std::fclose(file);
    }

    std::string Finish()
    {
        if (saved >= 0) {
            std::fflush(stderr);
            dup2(saved, STDERR_FILENO);
            close(saved);
            saved = -1;
        }
        std::string text;
        std::rewind(file);
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, got);
        }
        return text;
    }

private:
    std::FILE* file;
    int saved = -1;
};

#endif
