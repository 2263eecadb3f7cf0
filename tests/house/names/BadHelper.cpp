// A helper named against the scheme, once for each kind the check knows.
constexpr int maxDepth = 3;

class settingsReader {
public:
    int readNext(int AIndex) const { return AIndex + FCount; }

private:
    int FCount = maxDepth;
};
