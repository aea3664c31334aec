/*
 * Loads a database client library with dlopen and resolves its entry points with dlsym, turning
 * each failure into a DbError whose German text names the library file. open is the only way to
 * get an instance, address and close work on the handle it stored, and loadError builds the text
 * that both open and address throw.
 */
#include "db/ClientLibrary.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

namespace {

QString lastDlError()
{
    // dlerror gives null when no error is pending, and that becomes an empty reason here.
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

ClientLibrary::ClientLibrary(QString fileName, void *handle) : m_fileName(std::move(fileName)), m_handle(handle) {}

ClientLibrary ClientLibrary::open(const QString &fileName)
{
    // RTLD_NOW binds all of the library's symbols at once, so a broken library fails here rather
    // than at a later call.
    void *handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw loadError(fileName, lastDlError());
    return ClientLibrary(fileName, handle);
}

DbError ClientLibrary::loadError(const QString &fileName, const QString &reason)
{
    return DbError(QCoreApplication::translate("ClientLibrary",
                                               "Die Client-Bibliothek „%1“ konnte nicht geladen werden: %2")
                       .arg(fileName, reason));
}

void *ClientLibrary::address(const char *symbol) const
{
    // Clears any stale error, so that a null result with no pending error can be reported as the
    // missing function.
    dlerror();
    void *found = dlsym(m_handle, symbol);
    if (!found) {
        const QString reason = lastDlError();
        throw loadError(m_fileName, reason.isEmpty() ? QCoreApplication::translate("ClientLibrary",
                                                                                   "Die Funktion „%1“ fehlt.")
                                                             .arg(QString::fromLatin1(symbol))
                                                       : reason);
    }
    return found;
}

void ClientLibrary::close() noexcept
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}
