/*
 * Builds the designer dialog: a two-group tree of the defined variables and fields beside a
 * plain-text editor loaded with the project file. Double-clicking a name in the tree inserts it
 * into the editor at the cursor. The editor's content is not checked against the engine's project
 * rules. OK writes the whole text back to the file and closes the dialog only when that write
 * succeeds. Cancel closes without touching the file.
 */
#include "Disegnatore.h"
#include "CM32L6.h"
#include "fw/platform/TestoWindows.h"
#include "fw/ui/Messages.h"
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cm32l6 {

namespace {

// Compares the code exactly, so TYPE_TEXT and any code outside the number, date and boolean ones
// show as "Testo".
QString nomeTipo(int32_t tipo)
{
    switch (tipo) {
    case TYPE_NUMBER: return QStringLiteral("Numero");
    case TYPE_DATE: return QStringLiteral("Data");
    case TYPE_BOOLEAN: return QStringLiteral("Sì/No");
    default: return QStringLiteral("Testo");
    }
}

} // namespace

Disegnatore::Disegnatore(const QString& titolo, const QString& file, const QList<NomeDefinito>& variabili,
                         const QList<NomeDefinito>& campi, QWidget* padre)
    : QDialog(padre), m_file(file), m_nomi(new QTreeWidget), m_testo(new QPlainTextEdit)
{
    setWindowTitle(titolo + QStringLiteral(" - ") + QFileInfo(file).fileName());
    m_nomi->setObjectName(QStringLiteral("Nomi"));
    m_nomi->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Tipo")});
    m_nomi->setRootIsDecorated(true);
    // Builds two root rows, Variabili then Campi, each with one child per name in list order;
    // pointers to the lists avoid copying them into the pairs.
    for (const auto& [gruppo, nomi] : {std::pair{QStringLiteral("Variabili"), &variabili}, {QStringLiteral("Campi"), &campi}}) {
        auto* radice = new QTreeWidgetItem(m_nomi, {gruppo});
        // Roots are enabled but not selectable, so only names can be selected.
        radice->setFlags(Qt::ItemIsEnabled);
        for (const NomeDefinito& n : *nomi) new QTreeWidgetItem(radice, {n.nome, nomeTipo(n.tipo)});
        radice->setExpanded(true);
    }
    m_nomi->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // A double-clicked name goes into the text where the cursor is.
    connect(m_nomi, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* v) {
        // Group rows have no parent, so double-clicking a group header inserts nothing.
        if (v->parent()) m_testo->insertPlainText(v->text(0));
    });

    m_testo->setObjectName(QStringLiteral("Progetto"));
    m_testo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_testo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The file text is loaded unparsed, so OK saves whatever the editor holds, valid for the
    // engine or not.
    m_testo->setPlainText(fw::platform::readWindowsText(file));

    auto* sinistra = new QWidget;
    auto* ls = new QVBoxLayout(sinistra);
    ls->setContentsMargins(0, 0, 0, 0);
    auto* aiuto = new QLabel(QStringLiteral("Doppio clic su un nome per inserirlo nel testo."));
    aiuto->setWordWrap(true);
    ls->addWidget(m_nomi);
    ls->addWidget(aiuto);
    auto* divisore = new QSplitter;
    divisore->addWidget(sinistra);
    divisore->addWidget(m_testo);
    // The editor takes three parts of any extra width; 280 and 720 split the 1000-pixel starting
    // width.
    divisore->setStretchFactor(1, 3);
    divisore->setSizes({280, 720});
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(divisore);
    l->addWidget(pulsanti);
    resize(1000, 700);
}

// The project is replaced whole (side file renamed into place), in the
// engine's own form: Windows-1252, lines ended by CR LF.
void Disegnatore::accept()
{
    QString errore;
    if (!fw::platform::writeWindowsText(m_file, m_testo->toPlainText(), errore)) {
        fw::ui::Messages::error(QStringLiteral("Impossibile salvare il report ") + QDir::toNativeSeparators(m_file) +
                                    QStringLiteral(": ") + errore,
                                QStringLiteral("Errore"));
        // On a failed write the dialog stays open with the edit intact, so the user can try again
        // or cancel.
        return;
    }
    QDialog::accept();
}

} // namespace cm32l6
