// Sum per grouping line: the table's numeric fields read from its own
// statement, OK only with a field and a title.
#include "querytool/dialogs/CalcSomma.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Terminazione.h"
#include "fw/ui/Protetto.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only these field types are offered for summing; text, date and other types are left out of the
// combo.
bool numerico(fw::FieldType t)
{
    using T = fw::FieldType;
    return t == T::Smallint || t == T::Integer || t == T::Float || t == T::BCD || t == T::Largeint;
}

const char* const spiegazione =
    "ATTENZIONE: il raggruppamento corrente dipende dai campi\n"
    "evidenziati (selezionati) nella definizione della query.\n"
    "Verrà prodotta una somma per ogni riga di raggruppamento,\n"
    "cioè per ogni combinazione diversa dei valori dei campi\n"
    "evidenziati.\n"
    "Più sono i campi evidenziati e più i loro valori sono\n"
    "variabili, più numerose saranno le righe di raggruppamento\n"
    "presenti nella risposta.";

} // namespace

TCalcSommaForm::TCalcSommaForm(QWidget* Owner, const QString& Tabella, fw::Database* Database) : QDialog(Owner)
{
    setWindowTitle(QStringLiteral("Inserimento somma"));
    setModal(true);
    ComboCampo = new QComboBox(this);
    EditSomma = new QLineEdit(QStringLiteral("Tot"), this);
    LabelSpiegazione = new QLabel(QString::fromUtf8(spiegazione), this);
    ButtonCampo = new QPushButton(QStringLiteral("Campo Da Sommare"), this);
    ButtonTitolo = new QPushButton(QStringLiteral("Titolo Somma"), this);
    OKBtn = new QPushButton(QStringLiteral("Ok"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

    {
        // The field list comes from opening "SELECT *" on the table in a transaction of its own,
        // which is committed before the dialog is shown.
        fw::Transaction t(Database);
        fw::Query q(Database, &t);
        q.sql().setText(QStringLiteral("SELECT * FROM ") + Tabella);
        q.open();
        QStringList campi;
        for (int i = 0; i < q.fieldCount(); ++i)
            if (numerico(q.field(i)->dataType())) campi << q.field(i)->fieldName();
        q.close();
        t.commit();
        // The sort is case-sensitive, QStringList's default, so upper-case names come before
        // lower-case ones.
        campi.sort();
        ComboCampo->addItems(campi);
    }

    auto* g = new QGridLayout;
    g->addWidget(ButtonCampo, 0, 0);
    g->addWidget(ComboCampo, 0, 1);
    g->addWidget(ButtonTitolo, 1, 0);
    g->addWidget(EditSomma, 1, 1);
    g->setColumnStretch(1, 1);
    auto* b = RigaADestra({OKBtn, CancelBtn});
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(LabelSpiegazione);
    l->addLayout(b);

    // These two buttons act only as labels: each one moves the focus to the control beside it.
    connect(ButtonCampo, &QPushButton::clicked, this, [this] { ComboCampo->setFocus(); });
    connect(ButtonTitolo, &QPushButton::clicked, this, [this] { EditSomma->setFocus(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { CancelBtnClick(); }); });
    InvioSoloSu(this, OKBtn);
}

// Without interactive dialogs the result is set to 2 as well, so result() agrees with the value
// returned.
int TCalcSommaForm::exec()
{
    if (!fw::ui::dialoghiInterattivi()) {
        setResult(2);
        return 2;
    }
    return QDialog::exec();
}

void TCalcSommaForm::OKBtnClick()
{
    // While the combo is empty, as for a table with no numeric fields, or the title is blank, OK
    // does nothing and the dialog stays open.
    if (ComboCampo->currentText().isEmpty() || EditSomma->text().isEmpty()) return;
    done(1);
}

void TCalcSommaForm::CancelBtnClick()
{
    done(2);
}
