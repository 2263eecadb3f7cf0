// A helper named as the scheme says.
constexpr int kMaxDepth = 3;

class TSettingsReader {
public:
    int ReadNext(int index) const
    {
        const int next = index + count_;
        return next;
    }

private:
    int count_ = kMaxDepth;
};
