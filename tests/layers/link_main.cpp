// Links one game layer whole with only the layers below it.
int main() {
    return 0;
}
