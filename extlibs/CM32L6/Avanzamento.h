#pragma once
// The box shown while a print is laid out: the caller's title, its text and
// percent, and "Annulla". Closing the box is the same as "Annulla". Its parts
// are named so that a test can find them: the box "CM32L6Avanzamento", the
// text "CM32L6Testo", the bar "CM32L6Percento", the button "CM32L6Annulla".
#include <QDialog>

class QLabel;
class QProgressBar;

namespace cm32l6 {

class Avanzamento : public QDialog {
public:
    Avanzamento(const QString& titolo, QWidget* padre);
    void imposta(const QString& testo, int percento);
    bool annullata() const { return m_annullata; }
    void reject() override;

private:
    QLabel* m_testo;
    QProgressBar* m_barra;
    bool m_annullata = false;
};

} // namespace cm32l6
