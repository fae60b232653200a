#include "fw/platform/Cartelle.h"
#include "fw/db/DbError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <sys/stat.h>

namespace fw::platform {

QString motivoSistema(int codice)
{
    // Qt's words for the common reasons (no rights, no such file, a full
    // disk: in Italian once the program's translation is installed); its
    // translation leaves the others to the system, in English, so they are
    // said here.
    switch (codice) {
    case ENOTDIR: return QStringLiteral("non è una cartella");
    case EISDIR: return QStringLiteral("è una cartella");
    case EPERM: return QStringLiteral("operazione non permessa");
    case EDQUOT: return QStringLiteral("spazio concesso sul disco esaurito");
    case EFBIG: return QStringLiteral("file troppo grande");
    case EROFS: return QStringLiteral("disco di sola lettura");
    case EIO: return QStringLiteral("errore di lettura o scrittura sul disco");
    case EBUSY: return QStringLiteral("in uso");
    default: return qt_error_string(codice);
    }
}

QString motivoFile(const QFileDevice& file)
{
    // Qt keeps only the system's text of the error number it met: the
    // number is found again by its text.
    const QString testo = file.errorString();
    constexpr int UltimoCodice = 200;
    for (int codice = 1; codice < UltimoCodice; ++codice)
        if (qt_error_string(codice) == testo) return motivoSistema(codice);
    return testo;
}

QString motivoDb(const fw::DbError& errore)
{
    return errore.systemError() != 0 ? motivoSistema(errore.systemError()) : errore.message();
}

bool creaCartella(const QString& cartella, QString* motivo)
{
    const QString assoluta = QFileInfo(cartella).absoluteFilePath();
    if (QFileInfo(assoluta).isDir()) return true;
    // The folders to make, from the first missing one down.
    QStringList mancanti;
    QString p = QDir::cleanPath(assoluta);
    while (!QFileInfo::exists(p) && !QFileInfo(p).isSymLink()) {
        mancanti.prepend(p);
        const QString su = QFileInfo(p).path();
        if (su == p) break;
        p = su;
    }
    auto fallito = [&](const QString& perche) {
        if (motivo) *motivo = QStringLiteral("Impossibile creare la cartella ") + QDir::toNativeSeparators(assoluta) +
                              QStringLiteral(": ") + perche;
        return false;
    };
    // A file (or a link to nothing) where a folder should be.
    if (!QFileInfo(p).isDir()) return fallito(QDir::toNativeSeparators(p) + QStringLiteral(" è un file, non una cartella"));
    for (const QString& m : mancanti)
        if (::mkdir(QFile::encodeName(m).constData(), 0777) != 0 && errno != EEXIST) return fallito(motivoSistema(errno));
    return QFileInfo(assoluta).isDir() || fallito(motivoSistema(ENOTDIR));
}

QString motivoScrittura(const QString& file)
{
    const QString cartella = QFileInfo(file).absolutePath();
    const QFileInfo c(cartella);
    if (!c.exists()) return QStringLiteral("la cartella ") + QDir::toNativeSeparators(cartella) + QStringLiteral(" non esiste");
    if (!c.isDir()) return QDir::toNativeSeparators(cartella) + QStringLiteral(" è un file, non una cartella");
    QTemporaryFile prova(cartella + QStringLiteral("/XXXXXX.prova"));
    if (!prova.open()) return motivoFile(prova);
    const QByteArray blocco(64 * 1024, '\0');
    if (prova.write(blocco) != blocco.size() || !prova.flush()) return motivoFile(prova);
    return QString();
}

} // namespace fw::platform
