#include "invasion/pattern_texts.h"

namespace tv {

namespace {

PatternTexts MakeJapanese() {
    PatternTexts t;
    t.captions = {
        {"", "外来生物侵入順序解析"},
        {"Label1", "外来生物の分布拡大パターン解析"},
        {"Label15", "侵入順序の一対比較による"},
        {"Label16",
         "多種の外来生物の侵入順序を，地域間の全ての組み合わせのなかでどちらが早いか，の１対比較表をもとに解析します．"},
        {"Label5", "データ：初記録の年，または 未分布，分布（時期不明），不明"},
        {"Label9", "ステップ１：ファイル読み込み"},
        {"Label6", "データファイル（ベクトル・ファイル）　"},
        {"Label2", "ファイル名"},
        {"Command1", "ファイル読込"},
        {"Check100", "ベクトルファイルのチェックを省略"},
        {"Label10", "ステップ２：変数を選択"},
        {"Label3", "変数"},
        {"Command2", "→"},
        {"Command3", "←"},
        {"Label4", "解析外来種（変数）"},
        {"Frame4", "予測対象種（解析種にも入れる）"},
        {"Command7", "↓"},
        {"Check2", "予測対象種がないときにデータ再現性をweightとする"},
        {"Label12", "Weight指数：当たり比率"},
        {"Label13", "サンプル数"},
        {"Check4", "探索"},
        {"Label20", "学習地域/全地域比(1-0)"},
        {"Check5", "信頼性評価"},
        {"Label19", "繰り返し数"},
        {"Check1", "有効地域ペア数の種合計が少ない地域は固有ベクトル計算から除外"},
        {"Label8", "以下は除く"},
        {"Frame1", "類似度・距離の出力"},
        {"Option1", "なし"},
        {"Option2", "距離"},
        {"Option3", "類似度"},
        {"Frame2", "欠損する組合せの扱い"},
        {"Option5", "全体の平均"},
        {"Option4", "行ごとに補正"},
        {"Frame3", "１対比較表の出力"},
        {"Option7", "なし"},
        {"Option6", "詳細"},
        {"Check3", "ベクトルファイルへの出力"},
        {"Command4", "実　行"},
        {"Label17", "保存ファイル名"},
        {"Command8", "消去"},
        {"Command6", "計算ログ保存"},
        {"Command5", "終了"},
        {"Command9", "English version"},
    };
    t.logFileDefault = "計算記録.csv";

    t.readBusy = "読込中";
    t.readIdle = "ファイル読込";
    t.readDone = "100 % 完了";

    t.runBusy = "実行中";
    t.runIdle = "実行";
    t.runDone = "100% 終了";
    t.weightProgress = "Weight計算";
    t.weightDone = "Weight計算終了";
    t.reliabilityTrial = "信頼性試行";
    t.connectivity = "連結性";

    t.missingValue = "Missing value is considered to be Unknown";
    t.connectivityFailed = "共通種のない地域の対があります";
    t.connectivityTitle = "  ";
    t.badValue = "地域 %1 の種 %2 の値「%3」は年でもキーワード（未分布，分布，不明）でもありません";
    t.badNumberBox = "「%1」には数値を入れてください";
    t.badTrials = "「繰り返し数」は1以上にしてください";
    t.allExcluded = "除外の条件ですべての地域が除かれました";
    t.noRegions = "ファイルに地域（図形）がありません";
    t.badSearchName = "探索結果のファイル名 %1 にはフォルダが含まれています";
    t.searchFileFailed = "ファイル %1 を作成できません";
    t.boxHitRatio = "Weight指数：当たり比率";
    t.boxSamples = "サンプル数";
    t.boxTraining = "学習地域/全地域比(1-0)";
    t.boxThreshold = "以下は除く";
    t.boxTrials = "繰り返し数";

    t.title = "外来生物の侵入順序解析";
    t.fileLine = "ファイル名： ";
    t.dateLine = "計算年月日： ";
    t.speciesHeading = "解析に使った種 ";
    t.targetLine = "予測対象種：";
    t.reproducibilityLine = "データ再現性をweightに";
    t.noWeightLine = "予測対象種やweightなし";
    t.exponentsX = "weight指数：当たり比：";
    t.exponentsY = "　　サンプル数：";
    t.targetWeightHeading = "予測対象種 ";
    t.targetWeightColumns = "種,予測weight・類似度 ";
    t.reproducibilityColumns = "種, 　データ再現性 log(同一データが繰り返し得られる確率)";
    t.distanceHeading = "距離行列　 １－同順序地域ペア数／有効地域ペア数　（有効地域ペア数ゼロのとき－１）";
    t.similarityHeading = "類似度行列　　同順序地域ペア数／有効地域ペア数　（有効地域ペア数ゼロのとき－１）";
    t.validPairsHeading = "類似度・距離計算の　有効地域ペア数（先／後の関係が確実なもの）";
    t.regionsBefore = "当初対象地域数：";
    t.regionsKept = "条件合致地域数：";
    t.scoreHeading = "地域のスコア：　値が大きいほど侵入が遅い";
    t.scoreColumns = "地域名,固有ベクトル,多項ゆらぎ試行平均,試行標準偏差";
    t.forecastHeading = "種ごとの相関係数と侵入予測";
    t.speciesName = "種名：　";
    t.meanSpread = "試行標準偏差の地域平均: ";
    t.trainingR = "相関係数（training地域のみ）:";
    t.validationR = "相関係数（validation予測地域のみ）:";
    t.combinedR = "相関係数（training地域とvalidation予測地域）:";
    t.regionCount = "  地域数：";
    t.lineStart = "推定侵入年＝";
    t.lineScore = "×地域スコア";
    t.linePlus = " +";
    t.targetColumnsFitted = "地域名, 教師データ侵入状況, 推定侵入年, 実侵入状況,  試行ゆらぎSD";
    t.targetColumnsUnfitted = "地域名, 教師データ侵入状況, 侵入時期の相対値, 実侵入状況,  試行ゆらぎ";
    t.otherColumns = "地域名, 侵入状況, 推定侵入年";
    t.notEstimableLine = "侵入年は推定不能でした";
    t.closingRemark = "気候などによる制限は考慮していません．";
    t.matrixHeading = "計算に使う行列（欠損値を補間済み）：";
    t.matrixCorner = "地域";

    t.unpredictable = "推定不能";
    t.countVariable = "星取行列の非欠損値数";
    t.scoreVariable = "侵入時期の相対スコア";
    t.forecastPrefix = "予測年_";
    t.searchFileLine = "ファイル名： ";
    t.searchDateLine = "　　計算年月日： ";
    t.searchRecordLabel =
        "種名，当たり比weight，サンプル数weight，training相関係数，validation相関係数，全相関係数";
    t.searchStatusLabel = "種名，当たり比weight，サンプル数weight，全相関係数";
    t.searchSuffix = "WeightTest.csv";
    return t;
}

}  // namespace

const PatternTexts& JapaneseTexts() {
    static const PatternTexts texts = MakeJapanese();
    return texts;
}

std::string Fill(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t k = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (k < args.size()) {
                out += *(args.begin() + k);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace tv
