/*
 * Lays out the fixed-size search dialog with absolute geometry; it only creates the widgets and
 * presets them. EditData1 takes the same rectangle as EditStringa, and Label2 and EditData2 lie
 * over the search-type group. All three start hidden, so showing the date set means hiding the
 * overlapped widgets. Search type starts at index 0 (">="), Upper is checked, sort starts at index
 * 1 ("Cresc."), and Generica and Esegui start disabled.
 */
#include "foundation/grid/RDGXGrid.h"
#include "foundation/Editdat1.h"
#include "foundation/grid/RadioGroup.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TRDGXGridForm::TRDGXGridForm(QWidget* Owner) : QDialog(Owner)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(424, 196);

    Label1 = new QLabel(QStringLiteral("Stringa di ricerca"), this);
    Label1->setGeometry(8, 6, 300, 18);
    EditStringa = new QLineEdit(this);
    EditStringa->setGeometry(8, 26, 350, 24);
    ButtonAggRete = new QToolButton(this);
    ButtonAggRete->setText(QStringLiteral("&+"));
    ButtonAggRete->setGeometry(364, 26, 26, 24);

    EditData1 = new TEditData(this);
    EditData1->setGeometry(8, 26, 110, 24);
    EditData1->hide();
    Label2 = new QLabel(QStringLiteral("e (facoltativo):"), this);
    Label2->setGeometry(8, 62, 100, 18);
    Label2->hide();
    EditData2 = new TEditData(this);
    EditData2->setGeometry(112, 58, 110, 24);
    EditData2->hide();

    EditTipoRicerca = new TRadioGroup(QStringLiteral(" Tipo ricerca "), this);
    // Three items in three columns, so each group shows a single row.
    EditTipoRicerca->SetItems({QStringLiteral(">="), QStringLiteral("LIKE %%"), QStringLiteral("LIKE %")}, 3);
    EditTipoRicerca->SetItemIndex(0);
    EditTipoRicerca->setGeometry(8, 54, 300, 46);
    EditUpper = new QCheckBox(QStringLiteral("Upper"), this);
    EditUpper->setChecked(true);
    EditUpper->setGeometry(318, 70, 90, 20);

    EditOrdinamento = new TRadioGroup(QStringLiteral(" Tipo ordinamento "), this);
    EditOrdinamento->SetItems({QStringLiteral("No"), QStringLiteral("Cresc."), QStringLiteral("Decres.")}, 3);
    EditOrdinamento->SetItemIndex(1);
    EditOrdinamento->setGeometry(8, 104, 300, 46);

    EditGenerica = new QCheckBox(QStringLiteral("Generica"), this);
    EditGenerica->setEnabled(false);
    EditGenerica->setGeometry(8, 162, 100, 22);
    ButtonEsegui = new QToolButton(this);
    ButtonEsegui->setText(QStringLiteral("Esegui"));
    ButtonEsegui->setEnabled(false);
    ButtonEsegui->setGeometry(318, 158, 90, 28);
}
