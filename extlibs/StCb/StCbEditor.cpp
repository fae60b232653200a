// Report editing: a plain-text editor of the order's layout file. OK saves
// the text whole (side file renamed into place), Annulla leaves the file.
#include "StCb.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Messages.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace stcb {

namespace {

class EditorReport : public QDialog {
public:
    explicit EditorReport(const QString& file) : m_file(file), m_testo(new QPlainTextEdit)
    {
        setWindowTitle(QStringLiteral("Edita Report - ") + QFileInfo(file).fileName());
        auto* percorso = new QLabel(QDir::toNativeSeparators(file));
        percorso->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_testo->setObjectName(QStringLiteral("Report"));
        m_testo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_testo->setLineWrapMode(QPlainTextEdit::NoWrap);
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            QString testo = fw::fromWin1252(f.readAll());
            testo.remove(QLatin1Char('\r'));
            m_testo->setPlainText(testo);
        }
        auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        pulsanti->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        pulsanti->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
        connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* l = new QVBoxLayout(this);
        l->addWidget(percorso);
        l->addWidget(m_testo, 1);
        l->addWidget(pulsanti);
        resize(900, 650);
    }

    // In the layout file's own form: Windows-1252, lines ended by CR LF.
    void accept() override
    {
        QString testo = m_testo->toPlainText();
        if (!testo.isEmpty() && !testo.endsWith(QLatin1Char('\n'))) testo += QLatin1Char('\n');
        testo.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        const QByteArray dati = fw::toWin1252(testo);
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        QSaveFile f(m_file);
        if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit()) {
            fw::ui::Messages::error(QStringLiteral("Impossibile salvare il report ") + QDir::toNativeSeparators(m_file)
                                    + QStringLiteral(": ") + f.errorString());
            return;
        }
        QDialog::accept();
    }

private:
    QString m_file;
    QPlainTextEdit* m_testo;
};

} // namespace

bool modificaReport(const QString& file, bool& salvato, QString& errore)
{
    salvato = false;
    if (file.isEmpty()) {
        errore = QStringLiteral("NomeReport mancante");
        return false;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        errore = QStringLiteral("nessuna applicazione grafica attiva");
        return false;
    }
    EditorReport editor(file);
    salvato = editor.exec() == QDialog::Accepted;
    return true;
}

} // namespace stcb
