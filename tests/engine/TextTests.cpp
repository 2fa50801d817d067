// The slot text codec and the typed-value conversion on their own.

#include "core/model/ParameterTexts.h"
#include "core/model/TextCodec.h"

#include <gtest/gtest.h>

TEST (TextCodec, CharactersRoundTripAndOthersEndTheText)
{
    for (int ch = 32; ch <= 255; ++ch)
        EXPECT_EQ (kelvor::decodeChar (kelvor::encodeChar ((unsigned char) ch)), ch);
    EXPECT_EQ (kelvor::encodeChar (31), 0.0f);
    EXPECT_EQ (kelvor::encodeChar ('A'), 65 * 0.0039064027f + 0.0019532014f); // the stored form of plain ASCII is unchanged

    float slots[10];
    kelvor::encodeText ("Hello World", slots, 0, 10);
    EXPECT_EQ (kelvor::decodeText (slots, 0, 10), "Hello Wor");
    EXPECT_EQ (slots[9], 0.0f);

    // UTF-8 names are carried byte for byte and cut between whole characters.
    kelvor::encodeText ("Gr\xC3\xB6\xC3\x9F" "e", slots, 0, 10); // "Größe"
    EXPECT_EQ (kelvor::decodeText (slots, 0, 10), "Gr\xC3\xB6\xC3\x9F" "e");
    kelvor::encodeText ("12345678\xC3\xB6", slots, 0, 10); // "ö" would need slots 8 and 9
    EXPECT_EQ (kelvor::decodeText (slots, 0, 10), "12345678");
    EXPECT_EQ (slots[8], 0.0f);
}

TEST (TypedValues, SwitchAnswersNeedADigit)
{
    EXPECT_FALSE (kelvor::typedValueToNormalized (2, "On").has_value());
    EXPECT_FALSE (kelvor::typedValueToNormalized (2, "").has_value());
    EXPECT_EQ (kelvor::typedValueToNormalized (2, "+1"), 1.0f);
    EXPECT_EQ (kelvor::typedValueToNormalized (1, "x"), 0.75f); // no number reads 0: (0 + 30) / 40
    EXPECT_FALSE (kelvor::typedValueRule (8, 0.5f).has_value());
    EXPECT_EQ (kelvor::typedValueRule (3, 0.25f)->initialText, "-50.0");
    EXPECT_EQ (kelvor::typedValueRule (9, 1.0f)->initialText, "On");
}
