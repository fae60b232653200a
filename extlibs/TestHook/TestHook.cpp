// A hook library for tests: its answers are set through the environment and
// every call is written to a journal, so that a test sees exactly what the
// program passed.
//
//   TESTHOOK_ANSWER   bytes written at the start of the buffer, without a
//                     terminating zero (the caller reads the count it gets)
//   TESTHOOK_COUNT    the number returned; when unset, the answer's length
//   TESTHOOK_JOURNAL  file that gets one line per call:
//                     export|user|argument|... (the buffer as it came in)
//
// Exports, one per calling shape (32-bit ints, zero-terminated Windows-1252):
//   int CercaCodice(int utente, char* buffer)                                   searches, normalisation
//   int Decodifica(int utente, const char* codice, char* buffer)                decodings, existence check
//   int AssegnaConto(int utente, char* buffer, const char* rif, const char* cf) account assignment
//   int VerificaCancellazioneConto(int utente, char* buffer, const char* cf)    deletion check
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void journal(const char* name, int user, std::initializer_list<const char*> args)
{
    const char* path = std::getenv("TESTHOOK_JOURNAL");
    if (!path || !*path) return;
    // snprintf, not std::to_string: that one brings a unique symbol that
    // would keep the library mapped after its release.
    char number[16];
    std::snprintf(number, sizeof number, "%d", user);
    std::string line = std::string(name) + "|" + number;
    for (const char* a : args) line += std::string("|") + (a ? a : "(null)");
    line += "\n";
    if (FILE* f = std::fopen(path, "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

int answer(char* buffer)
{
    const char* a = std::getenv("TESTHOOK_ANSWER");
    const size_t len = a ? std::strlen(a) : 0;
    if (buffer && len) std::memcpy(buffer, a, len);
    const char* c = std::getenv("TESTHOOK_COUNT");
    return c && *c ? std::atoi(c) : int(len);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int CercaCodice(int utente, char* buffer)
{
    try {
        journal("CercaCodice", utente, {buffer});
        return answer(buffer);
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int Decodifica(int utente, const char* codice, char* buffer)
{
    try {
        journal("Decodifica", utente, {codice, buffer});
        return answer(buffer);
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int AssegnaConto(int utente, char* buffer, const char* rif, const char* cf)
{
    try {
        journal("AssegnaConto", utente, {buffer, rif, cf});
        return answer(buffer);
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int VerificaCancellazioneConto(int utente, char* buffer, const char* cf)
{
    try {
        journal("VerificaCancellazioneConto", utente, {buffer, cf});
        return answer(buffer);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
