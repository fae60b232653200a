// Report editing: a plain-text editor of the order's layout file, the file
// the order print takes its fixed texts from. OK saves the text whole (side
// file renamed into place), Annulla leaves the file.
#include "StCb.h"
#include "fw/platform/TestoWindows.h"
#include "fw/ui/Messages.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace stcb {

namespace {

// Shows the file's path, its text in a fixed-width editor, and OK/Annulla buttons.
class EditorReport : public QDialog {
public:
    EditorReport(const QString& file, const QString& nuovo) : m_file(file), m_testo(new QPlainTextEdit)
    {
        setWindowTitle(QStringLiteral("Edita Report - ") + QFileInfo(file).fileName());
        auto* percorso = new QLabel(QDir::toNativeSeparators(file));
        percorso->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_testo->setObjectName(QStringLiteral("Report"));
        m_testo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // No wrapping, so each INI line stays on one row.
        m_testo->setLineWrapMode(QPlainTextEdit::NoWrap);
        // An existing file is shown as it is, even when empty. nuovo is used only when the file is
        // absent.
        m_testo->setPlainText(QFileInfo::exists(file) ? fw::platform::readWindowsText(file) : nuovo);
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
        QString errore;
        if (!fw::platform::writeWindowsText(m_file, m_testo->toPlainText(), errore)) {
            fw::ui::Messages::error(QStringLiteral("Impossibile salvare il report ") + QDir::toNativeSeparators(m_file)
                                    + QStringLiteral(": ") + errore);
            // On a failed save the dialog stays open with the text kept, so the person can retry
            // or press Annulla.
            return;
        }
        QDialog::accept();
    }

private:
    QString m_file;
    QPlainTextEdit* m_testo;
};

} // namespace

// Answers true whenever the dialog was shown, whether or not the text was saved; salvato tells the
// two apart.
bool modificaReport(const QString& file, const QString& nuovo, bool& salvato, QString& errore)
{
    salvato = false;
    if (file.isEmpty()) {
        errore = QStringLiteral("NomeReport mancante");
        return false;
    }
    // A QDialog needs a QApplication, so a plain QCoreApplication, or none, stops here with an
    // error.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        errore = QStringLiteral("nessuna applicazione grafica attiva");
        return false;
    }
    EditorReport editor(file, nuovo);
    // exec blocks until the dialog closes; only a successful accept gives Accepted.
    salvato = editor.exec() == QDialog::Accepted;
    return true;
}

} // namespace stcb
