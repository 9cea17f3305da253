#pragma once

#include <QFrame>

// A white rounded panel with a light border. Content goes into its layout.
class Card final : public QFrame
{
    Q_OBJECT

public:
    explicit Card(QWidget *parent = nullptr);
};
