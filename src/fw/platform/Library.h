#pragma once
// Libraries loaded by name for one call ("Name.dll" -> "Name.so" in the
// program folder, dlopen). Loading, looking up and releasing each fail on
// their own. Tests may register in-process fakes under a library name.
#include <QString>
#include <functional>
#include <map>
#include <string>

namespace fw::platform {

struct FakeLibrary {
    std::map<std::string, void*> exports;   // name -> function pointer
    bool failLoad = false;
    bool failRelease = false;
};

class Library {
public:
    Library() = default;
    ~Library();                             // releases quietly when still loaded
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool load(const QString& name);         // false when it cannot be loaded
    void* symbol(const char* exportName);   // nullptr when missing
    template <class Fn> Fn function(const char* exportName) { return reinterpret_cast<Fn>(symbol(exportName)); }
    bool release();                         // false when the release fails
    bool loaded() const { return m_handle != nullptr || m_fake != nullptr; }
    QString errorString() const { return m_error; }

    static QString resolve(const QString& name);   // the file a name loads
    // The folder of the loaded file that holds `address` (a library's own
    // folder, from one of its functions); empty when unknown.
    static QString folderOf(const void* address);
    static void registerFake(const QString& name, const FakeLibrary& fake);
    static void unregisterFake(const QString& name);
    static void clearFakes();

private:
    void* m_handle = nullptr;
    const FakeLibrary* m_fake = nullptr;
    QString m_error;
};

} // namespace fw::platform
