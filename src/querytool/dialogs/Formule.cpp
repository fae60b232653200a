// Formula dialog: field list from the definition rows, the help panel of
// operators and functions, an empty formula refused on OK.
#include "querytool/dialogs/Formule.h"
#include "querytool/engine/Definizione.h"
#include "foundation/MemDS.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rich-text help shown in a sunken panel under the edits; it only informs and is never parsed.
const char* const aiuto =
    "<b>Operatori</b><br>"
    "fra numeri: x+y, x-y, x/y, x*y<br>"
    "fra date: x+n, x-n<br>"
    "fra stringhe: x+y<br>"
    "<b>Funzioni:</b> SUM, COUNT, MIN, MAX, AVG, UPPER()<br>"
    "<b>Funzioni procedurali:*</b> SOMMAPROG, SUMNOGROUP, INTERODGX<br><br>"
    "* Le funzioni procedurali non sono implementate avvalendosi del solo motore<br>"
    "SQL. Presentano pertanto dei limiti:<br>"
    "- Non sono abbinabili ad altre funzioni in una espressione;<br>"
    "- Il campo a cui si applica la funzione procedurale deve risultare<br>"
    "selezionato;<br>"
    "- In generale si consiglia di usare una funzione procedurale da sola <br>"
    "nell'ambito di una query e usare altre funzioni nelle query successive.<br><br>"
    "Parametri SOMMAPROG: (CampoDaSommare,CampoOrdinamento1,..CampoOrdinamentoN)";

} // namespace

TFormuleForm::TFormuleForm(QWidget* Owner, TMemoryData& Righe) : TDialogoRisultato(Owner, 2)
{
    setWindowTitle(QStringLiteral("Inserisci Formule"));
    EditFormula = new QLineEdit(this);
    EditNomeCampoRisposta = new QLineEdit(this);
    EditNomiCampi = new QComboBox(this);
    ButtonAggiungiCampo = new QPushButton(QStringLiteral("Aggiungi campo alla formula"), this);
    LabelAiuto = new QLabel(QString::fromUtf8(aiuto), this);
    LabelAiuto->setTextFormat(Qt::RichText);
    LabelAiuto->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LabelAiuto->setMargin(6);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);

    // Fields that can be shown; the rows are read without moving the definition.
    const QString corrente = Righe.isEmpty() ? QString() : Righe.fieldByName(QStringLiteral("Nome"))->asString();
    // Only rows that are fields (hidden or visible) are offered; table and join rows are left out.
    for (const TRigaDefinizione& r : LeggiRighe(Righe))
        if (r.Mostra == Mostra::Nascosto || r.Mostra == Mostra::Visibile) EditNomiCampi->addItem(r.Nome);
    // findText gives -1 when the current row is not a listed field, for example a table row, and
    // max turns that into the first entry.
    EditNomiCampi->setCurrentIndex(std::max(0, EditNomiCampi->findText(corrente)));
    EditFormula->clear();
    EditNomeCampoRisposta->clear();

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Formula:"), this), 0, 0);
    // The formula spans the two right columns; below it the field combo and its add button share
    // them.
    g->addWidget(EditFormula, 0, 1, 1, 2);
    g->addWidget(EditNomiCampi, 1, 1);
    g->addWidget(ButtonAggiungiCampo, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Nome campo di risposta:"), this), 2, 0);
    g->addWidget(EditNomeCampoRisposta, 2, 1, 1, 2);
    g->setColumnStretch(1, 1);
    auto* b = RigaADestra({OKBtn, CancelBtn});
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(LabelAiuto);
    l->addLayout(b);

    connect(ButtonAggiungiCampo, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAggiungiCampoClick(); });
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { CancelBtnClick(); }); });
    InvioSoloSu(this, OKBtn);
}

void TFormuleForm::showEvent(QShowEvent* e)
{
    TDialogoRisultato::showEvent(e);
    FormActivate();
}

void TFormuleForm::FormActivate()
{
    // Runs on every show, so typing always starts in the formula.
    EditFormula->setFocus();
}

void TFormuleForm::ButtonAggiungiCampoClick()
{
    // The field name is appended at the end of the text, not at the cursor: "A+" and "PREZZO" give
    // "A+PREZZO".
    EditFormula->setText(EditFormula->text() + EditNomiCampi->currentText());
}

void TFormuleForm::OKBtnClick()
{
    // Only a truly empty text is refused, and text made of spaces passes. After the message the
    // dialog closes with 2, so the caller treats it as a cancel.
    if (EditFormula->text().isEmpty()) {
        fw::ui::Messages::show(MessaggioVuota());
        chiudi(2);
        return;
    }
    chiudi(1);
}

void TFormuleForm::CancelBtnClick()
{
    chiudi(2);
}
