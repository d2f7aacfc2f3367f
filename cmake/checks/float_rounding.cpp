// Does the compiler keep a (float) rounding that sits between two double
// expressions computed side by side? Some versions' straight-line
// vectoriser drops it, which moves a grid's pixels. Exit code 0 when the
// rounding is kept.
struct P {
    int x, y;
};

__attribute__((noinline)) void points(const float* x1, const float* y1, P* dev, int v, float c,
                                      float s, double scale, float cx, float cy) {
    for (int i = 0; i < v; ++i) {
        const float x = (float)((double)c * (double)x1[i] - (double)s * (double)y1[i]);
        const float y = (float)((double)s * (double)x1[i] + (double)c * (double)y1[i]);
        dev[i] = {(int)(scale * (double)x + (double)cx), (int)((double)cy - scale * (double)y)};
    }
}

int main() {
    float x1[7], y1[7];
    for (int i = 0; i < 7; ++i) {
        x1[i] = 0.479999959f;
        y1[i] = -0.159999967f;
    }
    P dev[7];
    points(x1, y1, dev, 7, 0.966389954f, 0.257080585f, 200, 392, 280);
    for (const P& p : dev)
        if (p.x != 492) return 1;
    return 0;
}
