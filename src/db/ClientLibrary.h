#pragma once

#include <QString>
#include <type_traits>

class DbError;

// A database client library opened with dlopen. The backends never link
// against their client libraries: a missing one must be a German message at
// open, not a failed program start. The handle belongs to the caller, who
// keeps it for the life of the process (connections may still be closed by
// objects destroyed late at exit) or closes it when loading failed.
class ClientLibrary
{
public:
    // Opens the library file (a name the dynamic linker searches for, or a
    // path). Throws the load error naming the library when it cannot be opened.
    static ClientLibrary open(const QString &fileName);

    // Opens the library and hands it to `resolveAll`, which resolves the
    // functions (and may initialise the library); when that throws, the
    // library is closed again and the error passed on.
    template <typename ResolveAll>
    static void openAndResolve(const QString &fileName, ResolveAll &&resolveAll)
    {
        ClientLibrary library = open(fileName);
        try {
            resolveAll(library);
        } catch (...) {
            library.close();
            throw;
        }
    }

    // "Die Client-Bibliothek „…“ konnte nicht geladen werden: …"
    static DbError loadError(const QString &fileName, const QString &reason);

    const QString &fileName() const { return m_fileName; }

    // Points `function` at the entry point `symbol`; throws the load error
    // naming the library and the reason when the library lacks it.
    template <typename Function>
    void resolve(Function &function, const char *symbol) const
    {
        static_assert(std::is_pointer_v<Function>, "the target must be a function pointer");
        function = reinterpret_cast<Function>(address(symbol));
    }

    // Unloads the library; for a load that failed half way, before any of
    // its functions was called.
    void close() noexcept;

private:
    ClientLibrary(QString fileName, void *handle);
    void *address(const char *symbol) const;

    QString m_fileName;
    void *m_handle;
};
