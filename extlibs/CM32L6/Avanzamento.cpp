/*
 * Shows a print's progress: imposta sets the text and a bar held to 0–100, while Annulla or
 * closing the box marks it as stopped for the caller to read through annullata().
 */
#include "Avanzamento.h"
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cm32l6 {

Avanzamento::Avanzamento(const QString& titolo, QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("CM32L6Avanzamento"));
    setWindowTitle(titolo);
    m_testo = new QLabel(titolo, this);
    m_testo->setObjectName(QStringLiteral("CM32L6Testo"));
    m_testo->setMinimumWidth(320);
    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("CM32L6Percento"));
    m_barra->setRange(0, 100);
    m_barra->setValue(0);
    auto* annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("CM32L6Annulla"));
    // Only a click stops the print: the box sits over the preview, whose
    // Enter (the page field's, say) must never reach "Annulla".
    annulla->setAutoDefault(false);
    connect(annulla, &QPushButton::clicked, this, &Avanzamento::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_testo);
    l->addWidget(m_barra);
    l->addWidget(annulla, 0, Qt::AlignHCenter);
}

void Avanzamento::imposta(const QString& testo, int percento)
{
    // The label is left alone when the same words come again.
    if (m_testo->text() != testo) m_testo->setText(testo);
    m_barra->setValue(std::clamp(percento, 0, 100));
}

void Avanzamento::reject()
{
    // The box is only hidden, so it and its flag are still there for the caller to read; closing
    // the window also comes here.
    m_annullata = true;
    hide();
}

} // namespace cm32l6
