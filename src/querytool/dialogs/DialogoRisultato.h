#pragma once
// Base of the query tool's small asking dialogs: a 16-bit result field that
// the caller reads after the modal show (1 confirmed, 2 cancelled, 0 closed
// otherwise), and a show that never waits when nobody can answer.
#include "fw/ui/Terminazione.h"
#include <QDialog>
#include "querytool/dialogs/RigaBottoni.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

class TDialogoRisultato : public QDialog {
public:
    explicit TDialogoRisultato(QWidget* Owner, qint16 Iniziale) : QDialog(Owner), Risultato(Iniziale) { setModal(true); }
    qint16 Risultato;

    // Without a display (or unattended) it returns at once as cancelled.
    int exec() override
    {
        if (!fw::ui::dialoghiInterattivi()) {
            Risultato = 2;
            setResult(QDialog::Rejected);
            return QDialog::Rejected;
        }
        return QDialog::exec();
    }

protected:
    // A one-answer question: the label above its edit, OK (default) and
    // Cancel centred below, each closing with its result.
    void DisponiDomanda(QLabel* Etichetta, QWidget* Campo, QPushButton* OK, QPushButton* Cancel)
    {
        auto* l = new QVBoxLayout(this);
        l->addWidget(Etichetta);
        l->addWidget(Campo);
        l->addLayout(RigaCentrata({OK, Cancel}));
        resize(300, 110);
        connect(OK, &QPushButton::clicked, this, [this] { chiudi(1); });
        connect(Cancel, &QPushButton::clicked, this, [this] { chiudi(2); });
        InvioSoloSu(this, OK);
    }

    // Closes with the result the caller reads.
    void chiudi(qint16 R)
    {
        Risultato = R;
        if (R == 1) accept();
        else reject();
    }
};
