/*
 * Builds the dialog for the order print form: eight buttons in a grid, a rows-per-page spin box
 * and two check boxes. Widget changes are first written into the form's fields, and only then do
 * the form's change handlers run. Button handlers run on the form through esegui, and afterwards
 * aggiorna copies the form's state back into the widgets. While aggiorna sets the spin box,
 * m_aggiornando keeps its change signal from writing back into the form. Closing the dialog in any
 * way runs FormClose on the form.
 */
#include "reception/StOrdCView.h"
#include "reception/StOrdC.h"
#include "fw/ui/Protetto.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

TStOrdCView::TStOrdCView(TStOrdCForm* form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_form(form)
{
    setObjectName(QStringLiteral("StOrdCForm"));
    setWindowTitle(TStOrdCForm::Caption);
    if (!form->FileIcona.isEmpty()) setWindowIcon(QIcon(form->FileIcona));

    PanelStOrdC = new QWidget(this);
    PanelStOrdC->setObjectName(QStringLiteral("PanelStOrdC"));
    auto bottone = [this](const char* nome, const QString& testo) {
        auto* b = new QPushButton(testo, PanelStOrdC);
        b->setObjectName(QString::fromLatin1(nome));
        // With auto-default off, no button becomes the default just by taking focus, so pressing
        // Enter in the spin box does not start an action.
        b->setAutoDefault(false);
        return b;
    };
    ButtonStampa = bottone("ButtonStampa", QStringLiteral("&Stampa"));
    ButtonAnteprima = bottone("ButtonAnteprima", QStringLiteral("&Anteprima"));
    ButtonEdita = bottone("ButtonEdita", QStringLiteral("&Edita Report"));
    ButtonChiudi = bottone("ButtonChiudi", QStringLiteral("Ch&iudi"));
    ButtonMailConPdf = bottone("ButtonMailConPdf", QStringLiteral("Mail Con &PDF"));
    ButtonMailConXls = bottone("ButtonMailConXls", QStringLiteral("&Mail Con &XLS"));
    ButtonStampaMultiOpz = bottone("ButtonStampaMultiOpz", QStringLiteral("Stampa &Multiop."));
    ButtonImpoMail = bottone("ButtonImpoMail", QStringLiteral("Imposta&z. Mail"));

    auto* griglia = new QGridLayout(PanelStOrdC);
    griglia->addWidget(ButtonStampa, 0, 0);
    griglia->addWidget(ButtonAnteprima, 0, 1);
    griglia->addWidget(ButtonStampaMultiOpz, 0, 2);
    griglia->addWidget(ButtonEdita, 0, 3);
    griglia->addWidget(ButtonMailConPdf, 1, 0);
    griglia->addWidget(ButtonMailConXls, 1, 1);
    griglia->addWidget(ButtonImpoMail, 1, 2);
    griglia->addWidget(ButtonChiudi, 1, 3);

    GroupOpzioni = new QGroupBox(QStringLiteral("Opzioni"), this);
    GroupOpzioni->setObjectName(QStringLiteral("GroupOpzioni"));
    LabelRighePerPag = new QLabel(QStringLiteral("Righe per pagina"), GroupOpzioni);
    EditRighePerPag = new QSpinBox(GroupOpzioni);
    EditRighePerPag->setObjectName(QStringLiteral("EditRighePerPag"));
    // The range matches the form's 1 to 99 limits, so values set or typed are clamped by the
    // widget itself.
    EditRighePerPag->setRange(TStOrdCForm::MinRighePerPag, TStOrdCForm::MaxRighePerPag);
    LabelRighePerPag->setBuddy(EditRighePerPag);
    CheckMettiPrezzi = new QCheckBox(QStringLiteral("Metti prezzi"), GroupOpzioni);
    CheckMettiPrezzi->setObjectName(QStringLiteral("CheckMettiPrezzi"));
    CheckMettiUbicazioni = new QCheckBox(QStringLiteral("Metti ubicazioni"), GroupOpzioni);
    CheckMettiUbicazioni->setObjectName(QStringLiteral("CheckMettiUbicazioni"));
    auto* opzioni = new QHBoxLayout(GroupOpzioni);
    opzioni->addWidget(LabelRighePerPag);
    opzioni->addWidget(EditRighePerPag);
    opzioni->addSpacing(16);
    opzioni->addWidget(CheckMettiPrezzi);
    opzioni->addWidget(CheckMettiUbicazioni);
    opzioni->addStretch();

    auto* principale = new QVBoxLayout(this);
    principale->addWidget(PanelStOrdC);
    principale->addWidget(GroupOpzioni);
    setLayout(principale);

    // Each button runs its handler on the form, then shows what changed.
    auto lega = [this](QPushButton* b, void (TStOrdCForm::*h)()) {
        // Called through std::mem_fn: with the member-function pointer
        // captured by both lambdas, GCC's sanitized build reads it out of
        // bounds.
        connect(b, &QPushButton::clicked, this, [this, gestore = std::mem_fn(h)] {
            if (!m_form) return;
            // The guarded pointer clears if the view is destroyed while the handler runs. aggiorna
            // then runs only when no exception escaped and the view still exists.
            QPointer<TStOrdCView> vivo(this);
            if (!esegui([this, &gestore] { gestore(m_form); }) || !vivo) return;   // the handler may free the view
            if (m_form) aggiorna();
        });
    };
    lega(ButtonStampa, &TStOrdCForm::ButtonStampaClick);
    lega(ButtonAnteprima, &TStOrdCForm::ButtonAnteprimaClick);
    lega(ButtonEdita, &TStOrdCForm::ButtonEditaClick);
    lega(ButtonMailConPdf, &TStOrdCForm::ButtonMailConPdfClick);
    lega(ButtonMailConXls, &TStOrdCForm::ButtonMailConXlsClick);
    lega(ButtonStampaMultiOpz, &TStOrdCForm::ButtonStampaMultiOpzClick);
    // ButtonImpoMailClick is empty, so this button only refreshes the widgets.
    lega(ButtonImpoMail, &TStOrdCForm::ButtonImpoMailClick);
    // Chiudi closes the dialog directly; closeEvent then runs FormClose.
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::close);

    connect(EditRighePerPag, &QSpinBox::valueChanged, this, [this](int v) {
        // Ignores the signal that aggiorna's own setValue raises, so a refresh never reruns
        // EditRighePerPagChange.
        if (m_aggiornando || !m_form) return;
        m_form->EditRighePerPag = QString::number(v);
        esegui([this] { m_form->EditRighePerPagChange(); });
    });
    // Prices only set the form's field; no form handler follows.
    connect(CheckMettiPrezzi, &QCheckBox::clicked, this, [this](bool on) {
        if (m_form) m_form->CheckMettiPrezzi = on;
    });
    connect(CheckMettiUbicazioni, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_form) return;
        m_form->CheckMettiUbicazioni = on;
        esegui([this] { m_form->CheckMettiUbicazioniClick(); });
    });

    // The widgets are filled from the form before sizing. The dialog is then centred on its own
    // screen, or on the primary screen when it has none.
    aggiorna();
    adjustSize();
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TStOrdCView::aggiorna()
{
    if (!m_form) return;
    m_aggiornando = true;
    bool ok = false;
    // A text that is not a number, such as an empty one, shows RighePerPagina instead. A number
    // outside 1 to 99 is clamped by the spin box.
    const int righe = m_form->EditRighePerPag.toInt(&ok);
    EditRighePerPag->setValue(ok ? righe : m_form->RighePerPagina);
    CheckMettiPrezzi->setChecked(m_form->CheckMettiPrezzi);
    CheckMettiUbicazioni->setChecked(m_form->CheckMettiUbicazioni);
    m_aggiornando = false;
}

void TStOrdCView::closeEvent(QCloseEvent* e)
{
    // FormClose runs protected, so the close is accepted even if it throws.
    if (m_form) esegui([this] { m_form->FormClose(); });
    e->accept();
}

// No exception may cross Qt's event handling: what a handler lets escape
// is shown with its own text in an error box.
bool TStOrdCView::esegui(const std::function<void()>& azione)
{
    return fw::ui::eseguiProtetto(azione);
}
