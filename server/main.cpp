// tq80-sim: placeholder until the services land.
int main() { return 0; }
