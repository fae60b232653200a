// Interval dialog: the pair of the kind the caller chose, dates completed
// as they are typed and rewritten as full dates on leaving, the bounds
// checked on OK.
#include "querytool/dialogs/Range.h"
#include "foundation/Editdat1.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The C locale is tried first, with a dot as decimal separator; if it fails, the Italian locale is
// tried, where the comma is the decimal separator.
bool numero(const QString& t, double& v)
{
    bool ok = false;
    v = QLocale::c().toDouble(t.trimmed(), &ok);
    if (!ok) v = QLocale(QLocale::Italian).toDouble(t.trimmed(), &ok);
    return ok;
}

} // namespace

TRangeForm::TRangeForm(QWidget* Owner) : TDialogoRisultato(Owner, 0)
{
    setWindowTitle(QStringLiteral("Range Valori"));
    Label1 = new QLabel(QStringLiteral("Inserisci i valori dell' intervallo"), this);
    Label2 = new QLabel(QStringLiteral("iniziale:"), this);
    Label3 = new QLabel(QStringLiteral("finale  :"), this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    EditData1 = new TEditData(this);
    EditData2 = new TEditData(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);

    auto* g = new QGridLayout;
    g->addWidget(Label2, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(EditData1, 0, 1);   // one pair shows at a time, in the same place
    g->addWidget(Label3, 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(EditData2, 1, 1);
    g->setColumnStretch(1, 1);
    auto* b = RigaCentrata({OKBtn, CancelBtn});
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addLayout(g);
    l->addLayout(b);
    resize(300, 140);

    connect(OKBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { CancelBtnClick(); }); });
    connect(EditData1, &QLineEdit::editingFinished, this, [this] {
        fw::ui::eseguiProtetto([&] { EditDataExit(EditData1); });
    });
    connect(EditData2, &QLineEdit::editingFinished, this, [this] {
        fw::ui::eseguiProtetto([&] { EditDataExit(EditData2); });
    });
    InvioSoloSu(this, OKBtn);
}

void TRangeForm::showEvent(QShowEvent* e)
{
    TDialogoRisultato::showEvent(e);
    FormActivate();
}

void TRangeForm::FormActivate()
{
    // Tipo is read on every show, so the caller sets it first; only exactly "Data" selects the
    // dates, and any other text selects the values.
    const bool data = Tipo == QLatin1String("Data");
    Edit1->setVisible(!data);
    Edit2->setVisible(!data);
    EditData1->setVisible(data);
    EditData2->setVisible(data);
    (data ? static_cast<QLineEdit*>(EditData1) : Edit1)->setFocus();
}

bool TRangeForm::NormalizzaData(QString& Testo)
{
    QDate d;
    // The text is parsed with the current format settings and written back in their date format;
    // on failure the text is left unchanged.
    if (!fw::FormatSettings::current().strToDate(Testo, d)) return false;
    Testo = fw::FormatSettings::current().dateToStr(d);
    return true;
}

void TRangeForm::EditDataExit(TEditData* Edit)
{
    QString t = Edit->text();
    // Empty or unreadable dates stay as typed; RangeErrato rejects unreadable ones on OK.
    if (!t.isEmpty() && NormalizzaData(t)) Edit->setText(t);
}

bool TRangeForm::RangeErrato(const QString& Da, const QString& A, bool Data)
{
    if (Data) {
        // A bound that is no date would reach the server as text it cannot read.
        QDate d1, d2;
        const fw::FormatSettings& fs = fw::FormatSettings::current();
        // An empty bound is allowed; its date then stays invalid, so no order check is made.
        if ((!Da.isEmpty() && !fs.strToDate(Da, d1)) || (!A.isEmpty() && !fs.strToDate(A, d2))) return true;
        return d1.isValid() && d2.isValid() && d1 > d2;
    }
    // Open-ended value ranges pass.
    if (Da.isEmpty() || A.isEmpty()) return false;
    double v1 = 0, v2 = 0;
    if (numero(Da, v1) && numero(A, v2)) return v1 > v2;
    // Plain text comparison, e.g. "B" after "A"; this is reached only when a bound is not a
    // number.
    return Da > A;
}

void TRangeForm::OKBtnClick()
{
    const bool data = Tipo == QLatin1String("Data");
    if (data) {
        // Dates are normalised before the check, so the caller reads them as full dates.
        EditDataExit(EditData1);
        EditDataExit(EditData2);
    }
    const bool errato = data ? RangeErrato(EditData1->text(), EditData2->text(), true)
                             : RangeErrato(Edit1->text(), Edit2->text(), false);
    if (errato) {
        fw::ui::Messages::show(MessaggioRange());
        // The result passed is 0, not the 1 of a valid range.
        chiudi(0);
        return;
    }
    chiudi(1);
}

void TRangeForm::CancelBtnClick()
{
    // Cancel closes with 2.
    chiudi(2);
}
