// A class of the program's own scheme, outside the helpers' files: not checked.
class TtvxThing {
public:
    int GetCount(int AIndex) const { return AIndex + FCount; }

private:
    int FCount = 0;
};
