#include "Intero.h"
#include "fw/platform/Cartelle.h"
#include <QDir>
#include <QSaveFile>

namespace intero {

bool scrivi(const QString& file, const std::function<bool(QIODevice&)>& scrivi, QString& motivo)
{
    QSaveFile uscita(file);
    if (uscita.open(QIODevice::WriteOnly) && scrivi(uscita) && uscita.flush() && uscita.commit()) return true;
    // A folder missing or in the way is told in the person's words; the
    // file's own error otherwise.
    motivo = fw::platform::motivoScrittura(file);
    if (motivo.isEmpty())
        motivo = uscita.error() != QFileDevice::NoError ? fw::platform::motivoFile(uscita) : QStringLiteral("scrittura non riuscita");
    uscita.cancelWriting();
    return false;
}

QString impossibileScrivere(const QString& file, const QString& motivo)
{
    return QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(file) + QStringLiteral(": ") + motivo;
}

} // namespace intero
