// Sum dialog: the numeric answer fields, their total over all records with
// the answer's position kept.
#include "querytool/dialogs/Somma.h"
#include "querytool/dialogs/Ordetot.h"
#include "fw/data/Decimal.h"
#include "fw/platform/Arrotondamento.h"
#include "fw/data/DataSet.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Terminazione.h"
#include "fw/ui/Protetto.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Only fields that TOrdETotForm::Numerico accepts enter the combo, each carrying its answer field
// index as item data, so a combo position and a field index can differ. InvioSoloSu with no OK
// means Enter presses no button here.
TSommaForm::TSommaForm(QWidget* Owner, const QString& Ditta, const QString&, const QString&, fw::DataSet& Risposta)
    : QDialog(Owner), m_risposta(Risposta)
{
    setWindowTitle(QStringLiteral("Calcolo somma - Ditta: ") + Ditta);
    setModal(true);
    EditCampi = new QComboBox(this);
    for (int i = 0; i < Risposta.fieldCount(); ++i)
        if (TOrdETotForm::Numerico(Risposta.field(i)->dataType())) EditCampi->addItem(Risposta.field(i)->fieldName(), i);
    if (EditCampi->count() > 0) EditCampi->setCurrentIndex(0);
    ButtonCalcolaSomma = new QPushButton(QStringLiteral("Calcola somma"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    auto* b = RigaADestra({ButtonCalcolaSomma, ButtonChiudi});
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Campo da sommare:"), this));
    l->addWidget(EditCampi);
    l->addLayout(b);
    resize(320, 110);
    connect(ButtonCalcolaSomma, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonCalcolaSommaClick(); });
    });
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
    InvioSoloSu(this, nullptr);
}

int TSommaForm::exec()
{
    // Without interactive dialogs nothing is shown and Rejected is returned at once.
    return fw::ui::dialoghiInterattivi() ? QDialog::exec() : int(QDialog::Rejected);
}

QString TSommaForm::ButtonCalcolaSommaClick()
{
    // With an empty combo the item data is invalid and toInt gives 0; the count check below keeps
    // that index from being read.
    const int campo = EditCampi->currentData().toInt();
    // Added on the values' digits: a NUMERIC total is exact to its last decimal.
    fw::DecimalSum totale;
    if (EditCampi->count() > 0 && m_risposta.active()) {
        // Controls stay disabled for the whole walk; an exception re-enables them before it is
        // rethrown, so a failing read never leaves them off.
        m_risposta.disableControls();
        const fw::Bookmark posto = m_risposta.bookmark();
        try {
            for (m_risposta.first(); !m_risposta.eof(); m_risposta.next()) totale.add(m_risposta.field(campo)->value());
        } catch (...) {
            m_risposta.enableControls();
            throw;
        }
        // The walk leaves the cursor at eof, so the earlier record is restored, but only while its
        // bookmark is still valid.
        if (m_risposta.bookmarkValid(posto)) m_risposta.gotoBookmark(posto);
        m_risposta.enableControls();
    }
    // A zero total, which includes an empty answer or no numeric field, shows empty text; any
    // other total is formatted to 2 decimals from its exact digits.
    const QString testo = totale.isZero() ? QString() : fw::formattaArrotondato(totale.toText(), 2, true);
    fw::ui::Messages::show(testo);
    return testo;
}
