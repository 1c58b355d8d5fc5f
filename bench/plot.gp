# Turn time against the size of the knowledge file, each turn beside its
# floor. Run by scripts/bench:
#   gnuplot -e "data='bench/results/turns.csv'; out='bench/results/turns.png'" bench/plot.gp
# The CSV is written by bench/summarize.py; its columns are named in its
# first line.
if (!exists("data")) data = 'bench/results/turns.csv'
if (!exists("out")) out = 'bench/results/turns.png'

set terminal pngcairo size 960,640 font "DejaVu Sans,10"
set output out
set datafile separator ","
set key top left box opaque
set logscale xy
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set title "Turn time against the size of the knowledge file (real time, real disk, fsync)"
set xlabel "knowledge file, MB of Rich Text (1,000 / 10,000 / 100,000 / 1,000,000 key lines)"
set ylabel "ms per turn"
set format x "%g"
set format y "%g"

mb(bytes) = bytes / 1e6

plot data using (mb($2)):8 with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "learning turn", \
     data using (mb($2)):9 with linespoints lw 2 dt 2 pt 6 lc rgb "#1f77b4" title "floor of the learning turn (6 reads, 3 synced writes)", \
     data using (mb($2)):4 with linespoints lw 2 pt 5 lc rgb "#d62728" title "answer from the last key line", \
     data using (mb($2)):3 with linespoints lw 2 pt 9 lc rgb "#2ca02c" title "answer from the first key line", \
     data using (mb($2)):5 with linespoints lw 2 dt 2 pt 4 lc rgb "#d62728" title "floor of an answer (1 read)"
