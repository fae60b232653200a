#pragma once
// A framed group of radio buttons laid out in columns, read and set by index.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString& Titolo, QWidget* parent = nullptr);
    void SetItems(const QStringList& Voci, int Colonne);
    QStringList Items() const { return m_voci; }
    int ItemIndex() const;
    void SetItemIndex(int i);           // -1 or out of range: none checked
signals:
    void clicked(int index);
private:
    QButtonGroup* m_gruppo;
    QGridLayout* m_layout;
    QStringList m_voci;
};
