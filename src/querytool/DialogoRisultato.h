#pragma once
// Base of the query tool's small asking dialogs: a 16-bit result field that
// the caller reads after the modal show (1 confirmed, 2 cancelled, 0 closed
// otherwise), and a show that never waits when nobody can answer.
#include "fw/ui/Terminazione.h"
#include <QDialog>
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
    // Closes with the result the caller reads.
    void chiudi(qint16 R)
    {
        Risultato = R;
        if (R == 1) accept();
        else reject();
    }
};
