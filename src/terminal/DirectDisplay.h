#pragma once

#include <QByteArray>

class winTerm;

// Received text for the window's direct display: a large batch goes in as blocks of the slice
// size, and only what the view's trim leaves of them reaches the text area. Other text (local echo,
// automation) goes to WindowDataViews::AppendTextData as one block.
void appendReceivedText(winTerm &w, const QByteArray &text);
