// Reply formats: gzip bodies, date-and-time texts, the walk over command replies.
#include "client/online/DateTimeParser.h"
#include "client/online/GzipDecoder.h"
#include "client/online/ReplyReader.h"
#include "client/online/WebForm.h"

#include <gtest/gtest.h>

TEST(GzipDecoder, RoundTripsAndRefusesWhatIsNotGzip)
{
    const std::string text = "[{\"strSection\":\"ACCOUNT\",\"iResultCode\":\"1\"}]";
    const std::string packed = GzipDecoder::Compress(text);
    ASSERT_EQ(GzipDecoder::Decompress(packed), text);
    // Two members joined are one text.
    EXPECT_EQ(GzipDecoder::Decompress(packed + GzipDecoder::Compress("!")), text + "!");

    EXPECT_FALSE(GzipDecoder::Decompress(""));
    EXPECT_FALSE(GzipDecoder::Decompress(text)) << "plain text";
    EXPECT_FALSE(GzipDecoder::Decompress(packed.substr(0, packed.size() - 4))) << "truncated";
    std::string corrupt = packed;
    corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);
    EXPECT_FALSE(GzipDecoder::Decompress(corrupt)) << "flipped bits fail the check";
    EXPECT_FALSE(GzipDecoder::Decompress(packed + "junk")) << "trailing garbage";
}

TEST(DateTimeParser, ReadsTheCommonForms)
{
    const DateTime expected = DateTime::FromFields(2019, 3, 4, 5, 6, 7);
    const char* const same[] = {
        "2019-03-04 05:06:07",      "2019-03-04T05:06:07",           " 2019-03-04 05:06:07\n",
        "2019/03/04 05:06:07",      "2019-03-04T05:06:07Z",          "2019-03-04T07:06:07+02:00",
        "2019-03-04T00:06:07-0500", "Mon, 04 Mar 2019 05:06:07 GMT", "Monday, 04-Mar-19 05:06:07 GMT",
        "Mon Mar  4 05:06:07 2019",
    };
    for (const char* text : same)
    {
        const auto parsed = DateTimeParser::Parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, expected) << text << " -> " << parsed->ToString();
    }
    const auto fraction = DateTimeParser::Parse("2019-03-04 05:06:07.1234567");
    ASSERT_TRUE(fraction);
    EXPECT_EQ(fraction->SubSecond(), Ticks{1234567});
    EXPECT_EQ(DateTimeParser::Parse("2019-03-04 05:06:07.5")->SubSecond(), Ticks{5000000});
    EXPECT_EQ(*DateTimeParser::Parse("2019-03-04"), DateTime::FromFields(2019, 3, 4));
}

TEST(DateTimeParser, RefusesWhatIsNotADate)
{
    for (const char* text : {"", "   ", "hello", "2019-02-30 00:00:00", "2019-13-01", "2019-03-04 24:00:00",
                             "2019-03-04 05:6", "Mon, 32 Mar 2019 05:06:07 GMT",
                             "Mon, 04 Foo 2019 05:06:07 GMT", "2019-03-04 05:06:07 extra", "[{\"a\":1}]"})
    {
        EXPECT_FALSE(DateTimeParser::Parse(text)) << text;
    }
}

TEST(DateTime, CalendarArithmeticAndFormats)
{
    const DateTime t = DateTime::FromFields(2019, 3, 4, 5, 6, 7, Ticks{2500000});
    EXPECT_EQ(t.AddSeconds(4 * 3600).ToString(), "2019-03-04 09:06:07.2500000");
    EXPECT_EQ(t.WithSecondsZeroed().ToString(), "2019-03-04 05:06:00.2500000");
    EXPECT_EQ(DateTime::FromFields(1994, 11, 6, 8, 49, 37).ToHttpDate(), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(DateTime().ToString(), "0001-01-01 00:00:00");
    EXPECT_EQ(DateTime::FromFields(2020, 2, 28, 23, 0, 0).AddSeconds(3600).ToString(), "2020-02-29 00:00:00");
    const auto http = DateTimeParser::Parse(DateTime::UtcNow().ToHttpDate());
    ASSERT_TRUE(http);
}

TEST(ReplyReader, WalksMembersAndRecordsByPosition)
{
    const auto reply = ReplyReader::Parse(
        R"({"a":[{"strSection":"ACCOUNT","iResultCode":1,"name":"\u00e9"}],"b":{"x":{"strSection":"USER_INFO","n":"-42"}}})");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Count(), 2u);
    const auto account = reply->At(0).At(0);
    EXPECT_EQ(account.Section(), "ACCOUNT");
    EXPECT_EQ(account.Int("iResultCode"), 1);
    EXPECT_EQ(account.Text("name"), "\xc3\xa9");
    EXPECT_FALSE(account.Has("missing"));
    EXPECT_EQ(account.Text("missing"), "");
    EXPECT_THROW(account.Int("missing"), ReplyFormatError);
    const auto info = reply->At(1).At(0);
    EXPECT_EQ(info.Section(), "USER_INFO");
    EXPECT_EQ(info.Int("n"), -42);
    EXPECT_THROW(reply->At(2), ReplyFormatError);
    EXPECT_THROW(reply->At(0).At(1), ReplyFormatError);
}

TEST(ReplyReader, ParsesOnlyJsonContainersAndDecimalIntegers)
{
    EXPECT_FALSE(ReplyReader::Parse("not json"));
    EXPECT_FALSE(ReplyReader::Parse("42"));
    EXPECT_TRUE(ReplyReader::Parse("[]"));
    struct Case
    {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {{"0", 0},
                          {" 7 ", 7},
                          {"-2147483648", INT32_MIN},
                          {"2147483647", INT32_MAX},
                          {"2147483648", {}},
                          {"+5", 5},
                          {"1.5", {}},
                          {"", {}},
                          {"12a", {}},
                          {"+-1", {}},
                          {"0x10", {}}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ReplyReader::ParseInt32(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(WebForm, EncodesFieldsInOrderAsTheMediaTypeDefines)
{
    WebForm form;
    form.AddField("cmd", "login").AddField("id", "a b&c=d").AddField("n", std::int64_t{-12});
    form.AddField("name", "\xed\x95\x9c"); // one Hangul syllable in UTF-8
    EXPECT_EQ(form.Encode(), "cmd=login&id=a+b%26c%3Dd&n=-12&name=%ED%95%9C");
    EXPECT_EQ(WebForm().Encode(), "");
    EXPECT_EQ(WebForm::EncodeComponent("A-z0_9.*~+%"), "A-z0_9.*%7E%2B%25");
}
